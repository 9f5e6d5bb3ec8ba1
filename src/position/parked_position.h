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

// Where a mount rests whose controller reports it parked at start-up, hour angle and
// declination in radians. The controller says "parked" once its tracking has been stopped,
// which the park's end does and so does a stop of everything, wherever the mount then is. A
// park lands within the slew's precision: hour angle and declination stored at the last close
// (`lastHourAngle`, `lastDeclination`) farther than `kParkLandingTolerance` from the park
// position were a stop elsewhere, and are where the mount rests. Without a stored hour angle
// (NaN: an older store) it is the park position.
inline constexpr double kParkLandingTolerance = 0.005;  // about 17 arc minutes
struct RestingPlace {
  double hourAngle = 0;
  double declination = 0;
  bool atPark = true;
};
RestingPlace ParkedRestingPlace(double parkHourAngle, double parkDeclination, double lastHourAngle,
                                double lastDeclination);

}  // namespace zelt::position
