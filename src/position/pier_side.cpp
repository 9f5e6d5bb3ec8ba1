/*
 * Folds a mechanical declination beyond the pole back to the sky and turns the right ascension by
 * pi, marking the side.
 */
#include "position/pier_side.h"

#include "common/numbers.h"
#include "position/sidereal.h"

namespace zelt::position {

PierSide ResolvePierSide(double alpha, double mechanicalDelta, bool germanMount) {
  PierSide side;
  side.alpha = alpha;
  side.delta = mechanicalDelta;
  const double g = mechanicalDelta;
  // For example, G = 2.0 gives a declination of pi - 2, about 1.142, and alpha + pi. At exactly 3
  // pi/2 this branch gives -pi/2, the same as the other would.
  if (g > kPi / 2 && g <= 3 * kPi / 2) {
    side.delta = kPi - g;
    side.alpha = alpha + kPi;
    side.flipped = true;
    side.tubeWest = germanMount;
  } else if (g >= 3 * kPi / 2) {
    side.delta = g - kTwoPi;
  }
  NormalizeAngle(side.alpha);
  return side;
}

}  // namespace zelt::position
