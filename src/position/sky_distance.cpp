#include "position/sky_distance.h"

#include <algorithm>
#include <cmath>

namespace zelt::position {

double AngularDistance(double ra0, double dec0, double ra1, double dec1) {
  // Rounding may push the cosine of a zero distance just above 1, where arccos gives NaN
  // instead of 0.
  const double c =
      std::cos(ra0 - ra1) * std::cos(dec1) * std::cos(dec0) + std::sin(dec1) * std::sin(dec0);
  return std::acos(std::clamp(c, -1.0, 1.0));
}

}  // namespace zelt::position
