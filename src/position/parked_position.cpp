#include "position/parked_position.h"

#include <algorithm>
#include <cmath>

#include "position/sidereal.h"

namespace zelt::position {

SkyPosition ParkedPosition(double longitude, double utcNow, double parkHourAngle,
                           double parkDeclination) {
  SkyPosition position;
  position.alpha = SiderealAngle(longitude, utcNow) - parkHourAngle;
  NormalizeAngle(position.alpha);
  position.delta = parkDeclination;
  return position;
}

RestingPlace ParkedRestingPlace(double parkHourAngle, double parkDeclination, double lastHourAngle,
                                double lastDeclination) {
  const RestingPlace park{parkHourAngle, parkDeclination, true};
  if (!std::isfinite(lastHourAngle) || !std::isfinite(lastDeclination)) return park;
  // The angle between the two places on the sky (hour angle turns like right ascension).
  const double cosine = std::sin(parkDeclination) * std::sin(lastDeclination) +
                        std::cos(parkDeclination) * std::cos(lastDeclination) *
                            std::cos(lastHourAngle - parkHourAngle);
  if (std::acos(std::clamp(cosine, -1.0, 1.0)) <= kParkLandingTolerance) return park;
  return RestingPlace{lastHourAngle, lastDeclination, false};
}

}  // namespace zelt::position
