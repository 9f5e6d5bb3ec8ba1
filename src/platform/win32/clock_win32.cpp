/*
 * Windows clock: local and UTC times as days since 1899-12-30 with the time of day as the
 * fraction, the time zone's biases, the performance counter, sleeping and the thread id, all from
 * Win32 calls.
 */
#include <windows.h>

#include "platform/clock.h"

namespace zelt::platform {
namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;
// 1601-01-01 (the FILETIME origin) to 1899-12-30 (the date-time origin).
constexpr int64_t kDaysFrom1601 = 109205;

double DaysFromSystemTime(const SYSTEMTIME& time) {
  FILETIME fileTime{};
  // A SYSTEMTIME that cannot be converted gives 0.0, the origin itself.
  if (!SystemTimeToFileTime(&time, &fileTime)) return 0.0;
  ULARGE_INTEGER units{};
  units.LowPart = fileTime.dwLowDateTime;
  units.HighPart = fileTime.dwHighDateTime;
  // QuadPart counts 100-ns units since 1601, and dividing by 10,000 gives whole milliseconds. The
  // day offset then moves zero to 1899-12-30, so noon on 1899-12-31 yields 1.5.
  const int64_t ms =
      static_cast<int64_t>(units.QuadPart / 10000) - kDaysFrom1601 * kMillisecondsPerDay;
  return static_cast<double>(ms) / static_cast<double>(kMillisecondsPerDay);
}

class Win32Clock final : public Clock {
 public:
  double Now() const override {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return DaysFromSystemTime(time);
  }

  double UtcNow() const override {
    SYSTEMTIME time{};
    GetSystemTime(&time);
    return DaysFromSystemTime(time);
  }

  TimeZoneInfo TimeZone() const override {
    TIME_ZONE_INFORMATION zone{};
    const DWORD id = GetTimeZoneInformation(&zone);
    TimeZoneInfo info;
    switch (id) {
      case TIME_ZONE_ID_UNKNOWN:
        info.result = TimeZoneInfo::Result::Unknown;
        break;
      case TIME_ZONE_ID_STANDARD:
        info.result = TimeZoneInfo::Result::Standard;
        break;
      case TIME_ZONE_ID_DAYLIGHT:
        info.result = TimeZoneInfo::Result::Daylight;
        break;
      default:
        // Any other answer, such as TIME_ZONE_ID_INVALID, reports Failed with all three biases
        // zero.
        return {TimeZoneInfo::Result::Failed, 0, 0, 0};
    }
    info.bias = zone.Bias;
    info.standardBias = zone.StandardBias;
    info.daylightBias = zone.DaylightBias;
    return info;
  }

  int64_t PerformanceCounter() const override {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
  }

  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }

  uint32_t CurrentThreadId() const override { return GetCurrentThreadId(); }
};

}  // namespace

Clock& SystemClock() {
  // One clock, built on first use and shared by every caller.
  static Win32Clock clock;
  return clock;
}

}  // namespace zelt::platform
