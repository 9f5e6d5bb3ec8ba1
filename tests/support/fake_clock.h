// A clock under the test's control: Now, UtcNow and the counter move only when the test says so
// or when the code sleeps (a sleep advances every reading by its length).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace zelt::test {

class FakeClock : public platform::Clock {
 public:
  static constexpr int64_t kCountsPerSecond = 10000000;  // 0.1 µs per count

  double Now() const override;
  double UtcNow() const override;
  platform::TimeZoneInfo TimeZone() const override;
  int64_t PerformanceCounter() const override;
  void Sleep(uint32_t milliseconds) override;
  uint32_t CurrentThreadId() const override;

  void SetNow(double localDays);
  // UTC = local + offsetMinutes (the Windows bias sign).
  void SetUtcBiasMinutes(int32_t minutes);
  void SetTimeZone(const platform::TimeZoneInfo& info);
  void AdvanceMicroseconds(int64_t micros);
  void SetThreadId(uint32_t id);  // 0: the real thread's identifier

  int64_t SleptMilliseconds() const { return slept_.load(); }

 private:
  mutable std::mutex lock_;
  double now_ = 46000.0;
  int32_t biasMinutes_ = 0;
  platform::TimeZoneInfo zone_{};
  int64_t counter_ = 1000000;
  uint32_t threadId_ = 0;
  std::atomic<int64_t> slept_{0};
};

}  // namespace zelt::test
