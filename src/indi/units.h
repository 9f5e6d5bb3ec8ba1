// The values INDI clients use and the driver's own: right ascension in hours and declination in
// degrees against radians, INDI's east-positive longitude in degrees against the driver's
// west-positive radians, custom tracking rates in arc seconds per second against the driver's
// free rates, guide pulses and manual-move directions against the driver's direction codes.
// Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace zelt::indi {

double HoursToRadians(double hours);
// Right ascension in [0, 24) hours.
double RadiansToHours(double radians);
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);

// INDI longitude (degrees east, 0..360 or -180..180) as the driver's: radians, positive west,
// in (-pi, pi].
double CoreLongitude(double indiLongitudeDegrees);
// The driver's longitude as INDI shows it: degrees east in [0, 360).
double IndiLongitude(double coreLongitudeRadians);

// An hour angle in hours brought into (-12, 12].
double WrapHourAngleHours(double hours);

// The INDI sidereal rate, arc seconds of right ascension per second of time.
inline constexpr double kIndiSiderealRate = 15.041067;

// The driver's free rates (radians per hour, 0 for "leave the axis alone") for INDI's custom
// rates in arc seconds per second: right ascension as the sky rate the mount tracks at (the
// sidereal rate gives 0), declination as the drift rate.
struct FreeRateArgs {
  double raRadiansPerHour = 0;
  double decRadiansPerHour = 0;
};
FreeRateArgs CustomRates(double raArcsecPerSecond, double decArcsecPerSecond);

// Guide directions as INDI names them: north Dec+, south Dec-, east RA+, west RA-.
enum class GuideDirection { North, South, East, West };

// Longest guide pulse the driver accepts, milliseconds.
inline constexpr uint32_t kMaxGuidePulseMs = 60000;

// The arguments of the driver's asynchronous pulse (alphaSense 0 east, else west; deltaSense 0
// north, else south; a duration 0 leaves that axis alone). Nothing for a pulse longer than
// kMaxGuidePulseMs.
struct PulseArgs {
  uint16_t alphaSense = 0;
  uint16_t deltaSense = 0;
  uint16_t alphaMs = 0;
  uint16_t deltaMs = 0;
};
std::optional<PulseArgs> GuidePulse(GuideDirection direction, uint32_t milliseconds);

// The driver's manual-move direction code (0 north, 1 south, 2 east, 3 west) of a direction.
uint8_t MoveDirection(GuideDirection direction);

// The INDI slew rates (clients show a rate property only from four rates on): guide, centering,
// find and max, on the controller's three speeds.
inline constexpr int kIndiSlewRates = 4;
// INDI slew-rate index (0 guide, 1 centering, 2 find, 3 max) as the driver's speed index
// (2 correction, 1 slow pointing, 0 fast pointing for find and max); out-of-range indexes give
// the correction speed.
uint8_t CoreSpeedIndex(int indiSlewRate);

// A declination guide pulse in the sky direction the client asked for: on a German mount with
// the tube west of the pier the Delta axis turns the other way round for the same direction,
// as the manual moves do.
PulseArgs SkyPulse(PulseArgs args, bool germanMount, bool tubeWest);

// A Julian day as the driver's date-time: days since 1899-12-30 00:00.
double DaysSince1899(double julianDay);

// A site: radians (north, west positive, as the driver's), metres.
struct Site {
  double latitude = 0;
  double longitude = 0;
  double elevation = 0;
};
// What a location sent by a client does to the site: taken while no site was kept; the same
// site (within 1 arc second and 1 metre: clients send theirs at each connection) is taken
// silently; another one only when the user asked for it.
enum class SiteUpdate { Taken, Same, Refused };
SiteUpdate JudgeClientSite(bool siteKept, const Site& kept, const Site& client,
                           bool acceptClientSite);

}  // namespace zelt::indi
