// Where the telescope points, as the periodic update last computed it. One instance in the
// driver state, guarded by PositionLock; zero at load.
#pragma once

#include <cstdint>

namespace zelt::position {

struct PositionRecord {
  double Delta = 0.0;    // reported declination, radians, -pi/2..pi/2
  double Alpha = 0.0;    // reported right ascension, radians, [0, 2 pi)
  int32_t RawAlpha = 0;  // Alpha step counter at the last update, microsteps
  int32_t RawDelta = 0;  // Delta step counter at the last update, microsteps
};

}  // namespace zelt::position
