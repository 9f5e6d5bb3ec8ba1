// The driver's clock as an INDI client sets it: the computer's clock moved by the offset between
// the client's universal time and the computer's, so that a client whose time is right corrects a
// computer whose clock is not. Everything but the dates comes from the computer's clock.
// All members may be called from any thread.
#pragma once

#include <atomic>

#include "platform/clock.h"

namespace zelt::indi {

// What a client's time does to the driver's clock, by its offset from the computer's clock
// (seconds): a small offset is ignored (the computer keeps time better than a client's second
// stamps); a large one is refused unless the user asked for the client's clock.
inline constexpr double kIgnoredClockOffsetSeconds = 2;
inline constexpr double kLargestClockOffsetSeconds = 300;
enum class ClientTime { Ignored, Taken, Refused };
ClientTime JudgeClientTime(double offsetSeconds, bool takeClientClock);

class ClientClock final : public platform::Clock {
 public:
  explicit ClientClock(platform::Clock& base) : base_(base) {}

  // The client's universal time, days since 1899-12-30; later dates follow the computer's clock
  // from there. Returns the offset taken, in seconds.
  double SetUtc(double clientUtcDays);
  double OffsetSeconds() const { return offsetDays_.load() * 86400.0; }

  double Now() const override { return base_.Now() + offsetDays_.load(); }
  double UtcNow() const override { return base_.UtcNow() + offsetDays_.load(); }
  platform::TimeZoneInfo TimeZone() const override { return base_.TimeZone(); }
  int64_t PerformanceCounter() const override { return base_.PerformanceCounter(); }
  void Sleep(uint32_t milliseconds) override { base_.Sleep(milliseconds); }
  uint32_t CurrentThreadId() const override { return base_.CurrentThreadId(); }

 private:
  platform::Clock& base_;
  std::atomic<double> offsetDays_{0.0};
};

}  // namespace zelt::indi
