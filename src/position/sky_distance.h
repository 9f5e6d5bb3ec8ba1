// The angle between two places on the sky. Pure function, any thread.
#pragma once

namespace zelt::position {

// The great-circle angle, radians in [0, pi], between (ra0, dec0) and (ra1, dec1), radians. Only
// the difference of the first coordinates counts, so hour angles serve as well as right
// ascensions.
double AngularDistance(double ra0, double dec0, double ra1, double dec1);

}  // namespace zelt::position
