// Plants the states of AxisControl that only a manual move or a stop under way on another thread
// would otherwise leave: the speeds of the last manual move and the count of stops in progress.
#pragma once

#include <cstdint>

#include "motion/axis_control.h"

namespace zelt::test {

struct AxisControlProbe {
  static void SetMoveSpeeds(motion::AxisControl& axes, motion::AxisControl::SpeedPair speeds) {
    axes.moveSpeedState_.Set(speeds);
  }
  static void SetMoveSpeed(motion::AxisControl& axes, int axis, uint8_t speed) {
    axes.moveSpeedState_.With([&](motion::AxisControl::SpeedPair& s) { s[axis] = speed; });
  }
  static void SetStopsInProgress(motion::AxisControl& axes, int32_t count) {
    axes.stopPending_.store(count);
  }
};

}  // namespace zelt::test
