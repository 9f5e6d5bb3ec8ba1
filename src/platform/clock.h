// Clock seam: local and universal time, the time zone, the performance counter, sleeping and
// thread identity. The driver reads time only through this interface, so tests can fix Now
// and the counter (tests/support/fake_clock.h).
// Date-times are days since 1899-12-30 00:00, the fraction being the time of day.
// All members may be called from any thread.
#pragma once

#include <cstdint>

namespace zelt::platform {

// What the operating system says of its time zone. Biases are minutes, UTC = local + bias.
struct TimeZoneInfo {
  enum class Result { Unknown, Standard, Daylight, Failed };
  Result result = Result::Unknown;
  int32_t bias = 0;
  int32_t standardBias = 0;
  int32_t daylightBias = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local clock of the computer, to the millisecond.
  virtual double Now() const = 0;
  // The same instant in universal time, from the exact current UTC offset (half-hour zones and
  // daylight-saving changes included).
  virtual double UtcNow() const = 0;
  virtual TimeZoneInfo TimeZone() const = 0;
  // Monotonic high-resolution counter; its rate is measured by the log at load.
  virtual int64_t PerformanceCounter() const = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual uint32_t CurrentThreadId() const = 0;
};

// The process-wide clock of the operating system.
Clock& SystemClock();

}  // namespace zelt::platform
