// Which side of the pier the tube is on, and the sky position that the mechanical angles of a
// counter reading give on that side. Pure function, any thread.
#pragma once

namespace zelt::position {

struct PierSide {
  double alpha = 0;       // right ascension, [0, 2 pi)
  double delta = 0;       // declination, [-pi/2, pi/2]
  bool tubeWest = false;  // true only on a German mount with the tube on the west side
  bool flipped = false;   // the mechanical declination was beyond the pole (turned over)
};

// `alpha`: mechanical right ascension, any value (radians). `mechanicalDelta`: mechanical
// declination in [0, 2 pi). Beyond the pole, pi/2 < G <= 3 pi/2, the declination is pi - G and
// the right ascension turns by pi, on every mount; the tube is then west on a German mount.
// Otherwise G >= 3 pi/2 stands for the negative declination G - 2 pi and the tube is east.
PierSide ResolvePierSide(double alpha, double mechanicalDelta, bool germanMount);

}  // namespace zelt::position
