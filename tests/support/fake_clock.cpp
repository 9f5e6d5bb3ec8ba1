/*
 * Implements the test clock: each reading and each setter holds the one mutex, so a test thread
 * and code under test on another thread see whole values. AdvanceMicroseconds moves the
 * performance counter and the local day count together, and Sleep goes through it, so a sleep
 * advances both readings by its length and also adds to the atomic slept total.
 */
#include "support/fake_clock.h"

#include <functional>
#include <thread>

namespace zelt::test {

double FakeClock::Now() const {
  std::lock_guard<std::mutex> g(lock_);
  return now_;
}

double FakeClock::UtcNow() const {
  std::lock_guard<std::mutex> g(lock_);
  // The bias is in minutes and a day has 1440 of them, so a bias of 60 puts UtcNow 60 / 1440 ≈
  // 0.0417 days after Now.
  return now_ + biasMinutes_ / 1440.0;
}

platform::TimeZoneInfo FakeClock::TimeZone() const {
  std::lock_guard<std::mutex> g(lock_);
  return zone_;
}

int64_t FakeClock::PerformanceCounter() const {
  std::lock_guard<std::mutex> g(lock_);
  return counter_;
}

void FakeClock::Sleep(uint32_t milliseconds) {
  slept_ += milliseconds;
  AdvanceMicroseconds(static_cast<int64_t>(milliseconds) * 1000);
}

uint32_t FakeClock::CurrentThreadId() const {
  std::lock_guard<std::mutex> g(lock_);
  if (threadId_ != 0) return threadId_;
  // With no id set, the real thread's id is hashed and masked to its low 24 bits, which keeps it
  // the same for every call on one thread.
  return static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xFFFFFF);
}

void FakeClock::SetNow(double localDays) {
  std::lock_guard<std::mutex> g(lock_);
  now_ = localDays;
}

void FakeClock::SetUtcBiasMinutes(int32_t minutes) {
  std::lock_guard<std::mutex> g(lock_);
  biasMinutes_ = minutes;
}

void FakeClock::SetTimeZone(const platform::TimeZoneInfo& info) {
  std::lock_guard<std::mutex> g(lock_);
  zone_ = info;
}

void FakeClock::AdvanceMicroseconds(int64_t micros) {
  std::lock_guard<std::mutex> g(lock_);
  // At 10,000,000 counts per second each microsecond adds 10 counts, and the day count grows by
  // micros / 86,400,000,000, so 1000 µs adds 10,000 counts and about 1.16e-8 days.
  counter_ += micros * (kCountsPerSecond / 1000000);
  now_ += static_cast<double>(micros) / 86400e6;
}

void FakeClock::SetThreadId(uint32_t id) {
  std::lock_guard<std::mutex> g(lock_);
  threadId_ = id;
}

}  // namespace zelt::test
