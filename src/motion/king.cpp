#include "motion/king.h"

#include <cmath>

namespace zelt::motion {
namespace {
constexpr double kRefractionConstant = 0.000277;
// Below this a cosine or sine is rounding noise of an exact zero (cos(pi/2) is 6.1e-17).
constexpr double kZero = 1e-12;
}  // namespace

double KingFactor(double latitude, double declination, double hourAngle) {
  const double sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
  const double sinDelta = std::sin(declination), cosDelta = std::cos(declination);
  const double cosH = std::cos(hourAngle);
  const double sinAltitude = sinPhi * sinDelta + cosPhi * cosDelta * cosH;
  if (std::fabs(cosDelta) < kZero || std::fabs(sinAltitude) < kZero) return 1.0;
  const double numerator = cosPhi * (cosPhi * cosDelta + sinPhi * sinDelta * cosH);
  const double denominator = cosDelta * sinAltitude * sinAltitude;
  const double factor = 1.0 - kRefractionConstant * numerator / denominator;
  if (!std::isfinite(factor) || factor <= 0) return 1.0;
  return factor;
}

}  // namespace zelt::motion
