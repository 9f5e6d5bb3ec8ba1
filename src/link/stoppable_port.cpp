#include "link/stoppable_port.h"

#include <algorithm>

namespace zelt::link {

platform::SerialHandle StoppablePorts::Open(const std::string& deviceName) {
  return stopped_() ? 0 : inner_.Open(deviceName);
}

bool StoppablePorts::SetTimeouts(platform::SerialHandle handle,
                                 const platform::PortTimeouts& timeouts) {
  platform::PortTimeouts sliced = timeouts;
  // Only a plain total can be cut in slices; anything else goes through as asked.
  const bool plain = timeouts.readInterval == 0 && timeouts.readTotalMultiplier == 0 &&
                     timeouts.readTotalConstant > kReadSliceMs;
  readTotalMs_ = plain ? timeouts.readTotalConstant : 0;
  if (plain) sliced.readTotalConstant = kReadSliceMs;
  return inner_.SetTimeouts(handle, sliced);
}

bool StoppablePorts::Write(platform::SerialHandle handle, const uint8_t* bytes, uint32_t count,
                           uint32_t& done) {
  done = 0;
  if (stopped_()) return false;
  return inner_.Write(handle, bytes, count, done);
}

bool StoppablePorts::Read(platform::SerialHandle handle, uint8_t* bytes, uint32_t count,
                          uint32_t& done) {
  done = 0;
  if (readTotalMs_ == 0) return !stopped_() && inner_.Read(handle, bytes, count, done);
  // Slices are counted, not timed: a silent slice lasts its time-out on a real port.
  const uint32_t slices = (readTotalMs_ + kReadSliceMs - 1) / kReadSliceMs;
  bool ok = true;
  for (uint32_t i = 0; i < slices && done < count && !stopped_(); ++i) {
    uint32_t got = 0;
    ok = inner_.Read(handle, bytes + done, count - done, got);
    done += std::min(got, count - done);
    if (!ok) break;
  }
  return ok;
}

}  // namespace zelt::link
