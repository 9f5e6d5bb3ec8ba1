// Sky time: sidereal angles and hour angles from the clock and the site longitude.
// Angles are radians; longitude is positive towards the west. Dates are days since
// 1899-12-30 00:00 in universal time. Computed in extended precision, stored as doubles.
// Pure functions, callable from any thread.
//
// Every sidereal or hour angle "now" is taken at the clock's exact universal time
// (platform::Clock::UtcNow), not at local time plus the whole-hour `TimeZoneHours`: that sum
// is wrong by 30 minutes in the half-hour zones and by an hour after a daylight-saving change
// made while connected. `TimeZoneHours` remains the value shown and logged.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace zelt::position {

// The angle the sky turns in one day of clock time, radians per day.
inline constexpr double kSiderealRate = 6.300387429598741;

// Brings an angle into [0, 2 pi): adds 2 pi while below 0, then subtracts 2 pi while at or
// above it. A non-finite angle becomes NaN (it would never come into range).
void NormalizeAngle(double& angle);

// Local sidereal angle at the universal date `utcDate` for that longitude, in [0, 2 pi).
double SiderealAngle(double longitude, double utcDate);

// Local sidereal angle now, at the clock's universal time.
double SiderealAngleNow(const platform::Clock& clock, double longitude);

// Hour angle of `rightAscension` at the universal date, in (-pi, pi], negative east of the
// meridian. A right ascension outside [0, 2 pi) is brought into it first. Callers that want hours
// multiply by 12 / pi.
long double HourAngleAt(double utcDate, double longitude, double rightAscension);

// Hour angle of `rightAscension` now, at the clock's universal time.
long double HourAngle(const platform::Clock& clock, double longitude, double rightAscension);

// Whole hours to add to local time to reach universal time, from the operating system's zone:
// the bias of the current period in minutes, divided by 60 truncating towards zero (UTC+05:30
// gives -5). A failed query raises
// "Erreur Fatale : Librairie ZELT32 "GetTimeZoneInformation" a échoué !".
int32_t TimeZoneHours(const platform::TimeZoneInfo& zone);

}  // namespace zelt::position
