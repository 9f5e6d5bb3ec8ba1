// The timing of one direction of the serial line at 19200 baud, 8 data bits, no parity, one
// stop bit: 10 bits, about 520.8 µs, per byte, and one byte at a time.
// Times are microseconds on the simulator's clock. Not thread-safe.
#pragma once

#include <cstdint>
#include <limits>

namespace zelt::sim {

inline constexpr double kByteTimeUs = 10.0 * 1e6 / 19200.0;

class LinePacer {
 public:
  // The time at which a byte handed to the line at `readyUs` has wholly arrived at the other
  // end: one byte time after the later of `readyUs` and the arrival of the byte before it.
  int64_t Pass(int64_t readyUs);

 private:
  // Counted in 1/24 µs, in which a byte time is exactly 12500, so that long runs do not drift.
  static constexpr int64_t kTicksPerUs = 24;
  static constexpr int64_t kByteTicks = 12500;
  static_assert(kByteTicks == 10 * 1000000 * kTicksPerUs / 19200);
  int64_t freeTicks_ = std::numeric_limits<int64_t>::min() / 2;  // when the next byte can start
};

}  // namespace zelt::sim
