/*
 * Carries out the host's two motion orders on a given driver state. A manual move starts in the
 * host's direction code. A relative move converts radian offsets into whole axis steps.
 */
#include "host/engine_moves.h"

#include "common/numbers.h"
#include "host/driver_state.h"
#include "motion/axis_control.h"

namespace zelt::host {

void MoveEngine(DriverState& state, uint8_t direction, uint8_t speedIndex) {
  state.axes.StartManualMove(
      direction, speedIndex,
      motion::ExchangeNorthSouth(state.settings.Monture_Allemande, state.position.TubeWest()));
}

void MoveOffsetDirectAD(DriverState& state, double alphaOffset, double deltaOffset) {
  const SpeedRecord& v = state.settings.SpeedIntZELT;
  // The offset over 2π, times the resolution, gives steps. For example, Resol_AD 1000000 and an
  // offset of π/1000 give 500 steps.
  state.axes.MoveOffsetSteps(RoundToInt32(v.Resol_AD * alphaOffset / kTwoPi),
                             RoundToInt32(v.Resol_DEC * deltaOffset / kTwoPi),
                             "MoveOffsetDirectAD");
}

}  // namespace zelt::host
