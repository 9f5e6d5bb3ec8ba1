// King's refraction-corrected tracking rate: the factor the sidereal rate is multiplied by
// (below 1 above the horizon: refraction lifts a star, so it seems to turn slower).
// Pure function, any thread.
#pragma once

namespace zelt::motion {

// KingFactor(latitude, declination, hour angle), radians:
//   sin h = sin phi sin delta + cos phi cos delta cos H        (sine of the altitude)
//   factor = 1 - 0.000277 x cos phi (cos phi cos delta + sin phi sin delta cos H)
//                         / (cos delta x sin^2 h)
// 1 where the formula divides by zero: at a celestial pole (|cos delta| below 1e-12, which a
// declination of exactly +-pi/2 in doubles gives) and on the horizon (|sin h| below 1e-12).
// Also 1 where the formula has no usable value: a non-finite factor, or one of 0 or less (within
// about a degree of the horizon or of the pole), which would stop or reverse the tracking.
double KingFactor(double latitude, double declination, double hourAngle);

}  // namespace zelt::motion
