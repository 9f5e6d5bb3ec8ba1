// The sky position of a mount left parked, at connection start-up. Pure function, any thread.
#pragma once

namespace zelt::position {

struct SkyPosition {
  double alpha = 0;  // right ascension, [0, 2 pi)
  double delta = 0;  // declination, radians
};

// The park position (`parkHourAngle`, `parkDeclination`, radians) at the universal date
// `utcNow` for the site `longitude` (radians, west positive): right ascension = local sidereal
// angle - park hour angle, brought into [0, 2 pi).
SkyPosition ParkedPosition(double longitude, double utcNow, double parkHourAngle,
                           double parkDeclination);

}  // namespace zelt::position
