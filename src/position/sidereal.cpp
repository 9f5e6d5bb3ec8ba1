#include "position/sidereal.h"

#include <cmath>

#include "common/error.h"
#include "common/numbers.h"

namespace zelt::position {
namespace {
constexpr long double kPiExtended = 3.141592653589793238462643383279502884L;
// Beyond this size the add-or-subtract loop would take too long: reduce first.
constexpr double kLoopLimit = 64 * kTwoPi;
}  // namespace

void NormalizeAngle(double& angle) {
  if (!std::isfinite(angle)) {
    angle = std::nan("");
    return;
  }
  if (std::fabs(angle) > kLoopLimit) angle = std::fmod(angle, kTwoPi);
  while (angle < 0) angle += kTwoPi;
  while (angle >= kTwoPi) angle -= kTwoPi;
}

double SiderealAngle(double longitude, double utcDate) {
  // T counts Julian centuries from 1899-12-31 12:00 (library date 1.5); s is in sidereal
  // seconds: 3164400184.542 = 8640184.542 + 36525 x 86400, and 67125.836 = 23925.836 + 43200
  // because the epoch is at noon.
  const long double t = (static_cast<long double>(utcDate) - 1.5L) / 36525.0L;
  const long double s = 3164400184.542L * t + 67125.836L + 0.0929L * t * t;
  const long double f = s / 86400.0L - std::trunc(s / 86400.0L);  // keeps the sign of s
  double theta = static_cast<double>(f * 86400.0L / 3600.0L / 12.0L * kPiExtended -
                                     static_cast<long double>(longitude));
  NormalizeAngle(theta);
  return theta;
}

double SiderealAngleNow(const platform::Clock& clock, double longitude) {
  return SiderealAngle(longitude, clock.UtcNow());
}

long double HourAngleAt(double utcDate, double longitude, double rightAscension) {
  NormalizeAngle(rightAscension);  // one correction by 2 pi below only covers one turn
  long double h = static_cast<long double>(SiderealAngle(longitude, utcDate)) -
                  static_cast<long double>(rightAscension);
  if (h > kPi) h -= kTwoPi;
  if (h <= -kPi) h += kTwoPi;
  return h;
}

long double HourAngle(const platform::Clock& clock, double longitude, double rightAscension) {
  return HourAngleAt(clock.UtcNow(), longitude, rightAscension);
}

int32_t TimeZoneHours(const platform::TimeZoneInfo& zone) {
  using Result = platform::TimeZoneInfo::Result;
  switch (zone.result) {
    case Result::Unknown:
      return zone.bias / 60;
    case Result::Standard:
      return (zone.bias + zone.standardBias) / 60;
    case Result::Daylight:
      return (zone.bias + zone.daylightBias) / 60;
    default:
      Raise("Erreur Fatale : Librairie ZELT32 \"GetTimeZoneInformation\" a échoué !");
  }
}

}  // namespace zelt::position
