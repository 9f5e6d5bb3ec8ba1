// What the periodic position update puts into the console's values (diag/console_values.h)
// besides the counters and measured rates: the tracking-state reply's fields and the hour angle
// split for display. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diag/console_values.h"
#include "link/replies.h"

namespace zelt::motion {

// From a reply that reports a rate (TrackingState::RateReported); nothing otherwise, and the
// caller keeps PecIndex, the controller rate, the index byte and the next correction as they were.
struct TrackingReport {
  double controllerRate = 0;   // 80000000 / N x 256 + byte 4, N = bytes 1..3; 0 when N is 0
  int32_t pecIndex = 0;        // bytes 6..7; 25600 minus it when DIR_AD is off (new PecIndex)
  int32_t indexByte = 0;       // byte 5
  int32_t nextCorrection = 0;  // bytes 8..9 doubled; 25600 minus that when DIR_AD is off
};
std::optional<TrackingReport> TrackingReportOf(const std::optional<link::TrackingState>& reply,
                                               bool dirAD);

// The status fields, taken from every acknowledged reply; all 0 without one.
struct TrackingStatus {
  int32_t statusNibble = 0;  // byte 10 and 15
  int32_t statusByte = 0;    // byte 10
  int32_t parkedByte = 0;    // byte 11
};
TrackingStatus TrackingStatusOf(const std::optional<link::TrackingState>& reply);

// The console's hour angle for an hour angle in radians, Hh = H x 12 / pi hours: |Hh| rounded to
// whole hundredths of a second, split into whole hours, whole minutes and seconds; the hours
// carry the sign of Hh, also as -0 for an hour angle east of the meridian by less than an hour
// (the console shows that sign).
struct HourAngleParts {
  double hours = 0;
  double minutes = 0;
  double seconds = 0;
};
HourAngleParts SplitHourAngle(double hourAngle);

// The measured rates of one update, into the console's values (under ConsoleLock): dt =
// Frac(updateTime - previousSampleTime) days in seconds; measured rate := (counter - previous
// counter) / dt and previous counter := counter, Alpha then Delta. The caller sets
// previousSampleTime := updateTime at the end of a successful update. When dt is 0 (two updates
// in the same instant) nothing changes and the warning to log is returned:
// "Avertissement (non fatal), problème de calcul lignes  : 928 à 937 -> Floating point division
// by zero"; the update goes on.
std::optional<std::string> UpdateMeasuredRates(diag::InfosConsoleVar& values, int32_t rawAlpha,
                                               int32_t rawDelta, double updateTime);

}  // namespace zelt::motion
