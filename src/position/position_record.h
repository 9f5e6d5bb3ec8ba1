// Where the telescope points and the references it is computed from. One instance in the
// driver state, guarded by PositionLock; zero at load. The calibration sets the references,
// the periodic update the reported and raw positions.
//
// Times are universal dates (days since 1899-12-30 00:00, UTC), taken from the clock's exact
// UTC: the sky rotation between calibration and update is their difference, so a change of
// the computer's local time (daylight saving) does not move the reported position.
#pragma once

#include <cstdint>

namespace zelt::position {

struct PositionRecord {
  double Delta = 0.0;            // reported declination, radians, -pi/2..pi/2
  double Alpha = 0.0;            // reported right ascension, radians, [0, 2 pi)
  int32_t RawAlpha = 0;          // Alpha step counter at the last update, microsteps
  int32_t RawDelta = 0;          // Delta step counter at the last update, microsteps
  double UpdatedAlpha = 0.0;     // right ascension of the last periodic update (not calibration)
  double UpdatedDelta = 0.0;     // declination of the last periodic update
  int32_t PrevRawAlpha = 0;      // Alpha counter the next update compares with, microsteps
  int32_t PrevRawDelta = 0;      // Delta counter the next update compares with, microsteps
  double AlphaInit = 0.0;        // mechanical right ascension at the last calibration, [0, 2 pi)
  double DeltaInit = 0.0;        // mechanical declination at the last calibration, [0, 2 pi)
  double TargetAlpha = 0.0;      // right ascension of the last slew target, radians
  double TargetDelta = 0.0;      // declination of the last slew target, radians
  double AlphaCodeurInit = 0.0;  // Alpha counter angle at the last calibration, (-2 pi, 2 pi)
  double DeltaCodeurInit = 0.0;  // Delta counter angle at the last calibration, (-2 pi, 2 pi)
  double CalibrationTime = 0.0;  // universal date of the last calibration
  double UpdateTime = 0.0;       // universal date of the current update
};

}  // namespace zelt::position
