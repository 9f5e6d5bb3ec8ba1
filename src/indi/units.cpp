/*
 * Converts between INDI's units and the driver's. This covers angles, the longitude's sign and
 * range, hour-angle wrapping, custom rates, guide pulses, slew-rate indexes, dates and the
 * judgement of a client's site. Each function works on its arguments alone.
 */
#include "indi/units.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "motion/axis_control.h"

namespace zelt::indi {
namespace {

// Arc seconds in one radian, 180 * 3600 / pi.
constexpr double kArcsecPerRadian = 206264.80624709636;
// Julian day of 1899-12-30 00:00.
constexpr double kJulianDay1899 = 2415018.5;

}  // namespace

double HoursToRadians(double hours) {
  return hours * kPi / 12.0;
}

double RadiansToHours(double radians) {
  // fmod keeps the argument's sign, so negative angles are shifted up by 24; a tiny negative value
  // such as -1e-17 becomes exactly 24.0 after the shift and is returned as 0.
  double hours = std::fmod(radians * 12.0 / kPi, 24.0);
  if (hours < 0) hours += 24.0;
  return hours >= 24.0 ? 0.0 : hours;
}

double DegreesToRadians(double degrees) {
  return degrees * kPi / 180.0;
}

double RadiansToDegrees(double radians) {
  return radians * 180.0 / kPi;
}

double CoreLongitude(double indiLongitudeDegrees) {
  double east = std::fmod(indiLongitudeDegrees, 360.0);
  if (east > 180.0) east -= 360.0;
  if (east <= -180.0) east += 360.0;
  // Example: INDI 350 degrees east becomes -10 east, then +10 degrees west, about 0.1745 rad.
  return -DegreesToRadians(east) + 0.0;  // + 0.0: no negative zero
}

double IndiLongitude(double coreLongitudeRadians) {
  // Example: 0.1745 rad west gives -10 degrees east, shifted up to 350.
  double east = std::fmod(-RadiansToDegrees(coreLongitudeRadians), 360.0);
  if (east < 0) east += 360.0;
  return east >= 360.0 ? 0.0 : east + 0.0;
}

double WrapHourAngleHours(double hours) {
  double h = std::fmod(hours, 24.0);
  // Example: 13 h becomes -11, and -12 becomes 12.
  if (h > 12.0) h -= 24.0;
  if (h <= -12.0) h += 24.0;
  return h;
}

FreeRateArgs CustomRates(double raArcsecPerSecond, double decArcsecPerSecond) {
  // One arc second per second is one degree per hour; the driver's right-ascension free rate
  // is the offset from the sidereal motor rate, in radians per hour.
  FreeRateArgs args;
  // Example: a client rate of 14.5 arcsec/s gives 0.541067 degrees per hour, about 0.00944 rad/h.
  args.raRadiansPerHour = DegreesToRadians(kIndiSiderealRate - raArcsecPerSecond);
  // Exactly the sidereal rate is forced to 0, so rounding in the subtraction cannot leave a tiny
  // offset.
  if (std::fabs(raArcsecPerSecond - kIndiSiderealRate) < 1e-9) args.raRadiansPerHour = 0;
  // Arc seconds per second times 3600 are arc seconds per hour, divided by the arc seconds in a
  // radian: 1 arcsec/s gives about 0.01745 rad/h.
  args.decRadiansPerHour = decArcsecPerSecond * 3600.0 / kArcsecPerRadian;
  return args;
}

std::optional<PulseArgs> GuidePulse(GuideDirection direction, uint32_t milliseconds) {
  if (milliseconds > kMaxGuidePulseMs) return std::nullopt;
  // The check above keeps the value at most 60000, so it fits the 16-bit field.
  const auto ms = static_cast<uint16_t>(milliseconds);
  PulseArgs args;
  switch (direction) {
    case GuideDirection::North:
      args.deltaMs = ms;
      break;
    case GuideDirection::South:
      args.deltaSense = 1;
      args.deltaMs = ms;
      break;
    case GuideDirection::East:
      args.alphaMs = ms;
      break;
    case GuideDirection::West:
      args.alphaSense = 1;
      args.alphaMs = ms;
      break;
  }
  return args;
}

uint8_t MoveDirection(GuideDirection direction) {
  switch (direction) {
    case GuideDirection::North:
      return 0;
    case GuideDirection::South:
      return 1;
    case GuideDirection::East:
      return 2;
    case GuideDirection::West:
      return 3;
  }
  return 0;
}

uint8_t CoreSpeedIndex(int indiSlewRate) {
  if (indiSlewRate < 0 || indiSlewRate >= kIndiSlewRates) return 2;
  // 0 guide gives 2, 1 centering gives 1, and 2 find and 3 max both give 0.
  return static_cast<uint8_t>(std::max(0, 2 - indiSlewRate));
}

PulseArgs SkyPulse(PulseArgs args, bool germanMount, bool tubeWest) {
  if (args.deltaMs != 0 && motion::ExchangeNorthSouth(germanMount, tubeWest)) {
    // A zero-length Delta pulse is left as it is; only a real one has its sense inverted.
    args.deltaSense = args.deltaSense == 0 ? 1 : 0;
  }
  return args;
}

double DaysSince1899(double julianDay) {
  return julianDay - kJulianDay1899;
}

SiteUpdate JudgeClientSite(bool siteKept, const Site& kept, const Site& client,
                           bool acceptClientSite) {
  if (!siteKept) return SiteUpdate::Taken;
  constexpr double kOneArcSecond = kPi / (180.0 * 3600.0);
  // remainder brings the difference into [-pi, pi], so longitudes a full turn apart compare equal.
  const double longitudeGap = std::remainder(client.longitude - kept.longitude, kTwoPi);
  if (std::fabs(client.latitude - kept.latitude) <= kOneArcSecond &&
      std::fabs(longitudeGap) <= kOneArcSecond &&
      std::fabs(client.elevation - kept.elevation) <= 1.0) {
    return SiteUpdate::Same;
  }
  return acceptClientSite ? SiteUpdate::Taken : SiteUpdate::Refused;
}

}  // namespace zelt::indi
