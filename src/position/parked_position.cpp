/*
 * Places a parked mount at start-up. The park hour angle becomes a right ascension through the
 * local sidereal angle, and a stored last position farther than the tolerance overrides the park.
 */
#include "position/parked_position.h"

#include <cmath>

#include "position/sidereal.h"
#include "position/sky_distance.h"

namespace zelt::position {

SkyPosition ParkedPosition(double longitude, double utcNow, double parkHourAngle,
                           double parkDeclination) {
  SkyPosition position;
  // For example, a sidereal angle of 1.0 and a park hour angle of 1.5 give -0.5, normalized to
  // about 5.783.
  position.alpha = SiderealAngle(longitude, utcNow) - parkHourAngle;
  NormalizeAngle(position.alpha);
  position.delta = parkDeclination;
  return position;
}

RestingPlace ParkedRestingPlace(double parkHourAngle, double parkDeclination, double lastHourAngle,
                                double lastDeclination) {
  const RestingPlace park{parkHourAngle, parkDeclination, true};
  // A NaN or infinite stored value falls back to the park.
  if (!std::isfinite(lastHourAngle) || !std::isfinite(lastDeclination)) return park;
  // A distance exactly at the tolerance still counts as the park.
  if (AngularDistance(parkHourAngle, parkDeclination, lastHourAngle, lastDeclination) <=
      kParkLandingTolerance)
    return park;
  return RestingPlace{lastHourAngle, lastDeclination, false};
}

}  // namespace zelt::position
