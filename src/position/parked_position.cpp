#include "position/parked_position.h"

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

}  // namespace zelt::position
