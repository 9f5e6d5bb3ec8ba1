// A serial-port decorator for the port search's probes: once its stop test holds, nothing more
// is opened or written and a read under way ends within one slice, so a cancel or a decided
// search cuts every probe at once, also in the middle of an exchange's attempts.
//
// A read's total time-out is waited for in slices of kReadSliceMs; the read ends as before when
// its count has come or the total has passed. One decorator serves one probe: it keeps the read
// time-out of the last SetTimeouts for whichever handle it was set on.
//
// Threads: the probe's thread; the stop test may change on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace zelt::link {

class StoppablePorts final : public platform::SerialPorts {
 public:
  static constexpr uint32_t kReadSliceMs = 25;

  StoppablePorts(platform::SerialPorts& inner, std::function<bool()> stopped)
      : inner_(inner), stopped_(std::move(stopped)) {}

  void ListPorts(std::vector<std::string>& names) override { inner_.ListPorts(names); }
  platform::SerialHandle Open(const std::string& deviceName) override;
  platform::OpenError LastOpenError() const override { return inner_.LastOpenError(); }
  void Close(platform::SerialHandle handle) override { inner_.Close(handle); }
  bool GetLineConfig(platform::SerialHandle handle, platform::LineConfig& config) override {
    return inner_.GetLineConfig(handle, config);
  }
  bool SetLineConfig(platform::SerialHandle handle, const platform::LineConfig& config) override {
    return inner_.SetLineConfig(handle, config);
  }
  bool WatchReceivedCharacters(platform::SerialHandle handle) override {
    return inner_.WatchReceivedCharacters(handle);
  }
  bool SetTimeouts(platform::SerialHandle handle, const platform::PortTimeouts& timeouts) override;
  bool Purge(platform::SerialHandle handle) override { return inner_.Purge(handle); }
  bool FlushOutput(platform::SerialHandle handle) override { return inner_.FlushOutput(handle); }
  bool Write(platform::SerialHandle handle, const uint8_t* bytes, uint32_t count,
             uint32_t& done) override;
  bool Read(platform::SerialHandle handle, uint8_t* bytes, uint32_t count, uint32_t& done) override;
  uint32_t InputWaiting(platform::SerialHandle handle) override {
    return inner_.InputWaiting(handle);
  }

 private:
  platform::SerialPorts& inner_;
  const std::function<bool()> stopped_;
  uint32_t readTotalMs_ = 0;  // the read time-out asked for; 0: reads go through unsliced
};

}  // namespace zelt::link
