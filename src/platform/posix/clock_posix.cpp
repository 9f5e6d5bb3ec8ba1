/*
 * Implements the Clock seam on POSIX: wall times as days since 1899-12-30 with a day fraction,
 * time-zone biases from the C library, a monotonic nanosecond counter, sleeping that survives
 * signals, and the kernel thread id. SystemClock returns one process-wide instance.
 */
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"

namespace zelt::platform {
namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 in days since 1899-12-30

class PosixClock final : public Clock {
 public:
  double Now() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // Adding tm_gmtoff turns UTC seconds into local seconds; milliseconds are truncated, so 86400
    // s past the epoch at offset 0 gives 25570.0.
    const double seconds = static_cast<double>(ts.tv_sec + local.tm_gmtoff);
    const double millis = static_cast<double>(ts.tv_nsec / 1000000);
    return kUnixEpochDays + (seconds + millis / 1000.0) / 86400.0;
  }

  double UtcNow() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const double millis = static_cast<double>(ts.tv_nsec / 1000000);
    return kUnixEpochDays + (static_cast<double>(ts.tv_sec) + millis / 1000.0) / 86400.0;
  }

  TimeZoneInfo TimeZone() const override {
    tzset();
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) return {TimeZoneInfo::Result::Failed, 0, 0, 0};
    TimeZoneInfo info;
    // timezone is seconds west of UTC, so UTC+1 gives bias -60; in summer at UTC+2, current is
    // -120 and the daylight bias becomes -60.
    info.bias = static_cast<int32_t>(timezone / 60);  // standard offset, UTC = local + bias
    const int32_t current = static_cast<int32_t>(-local.tm_gmtoff / 60);
    if (local.tm_isdst > 0) {
      info.result = TimeZoneInfo::Result::Daylight;
      info.daylightBias = current - info.bias;
    } else {
      info.result = TimeZoneInfo::Result::Standard;
      info.standardBias = current - info.bias;
    }
    return info;
  }

  int64_t PerformanceCounter() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }

  void Sleep(uint32_t milliseconds) override {
    timespec ts{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the unslept rest back into ts, so after a signal only the remainder is
    // waited.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
  }

  uint32_t CurrentThreadId() const override { return static_cast<uint32_t>(syscall(SYS_gettid)); }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace zelt::platform
