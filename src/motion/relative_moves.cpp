#include "motion/relative_moves.h"

#include <cstdint>
#include <string_view>

#include "common/format.h"
#include "common/numbers.h"
#include "host/driver_state.h"
#include "link/framed_orders.h"
#include "motion/axis_orders.h"

namespace zelt::motion {
namespace {

void OffsetAxis(DriverState& state, int axis, int32_t steps, std::string_view place) {
  if (steps == 0) return;
  const link::FramedOrder order = link::framed::MoveSteps(steps);
  while (AxisBusy(state, axis)) state.log.WaitStep(place);
  SendOrder(state, order, axis);
}

}  // namespace

void TelescopeMoveAxe(DriverState& state, int axis, int32_t steps) {
  Log& log = state.log;
  log.LogLine("TelescopeMoveAxe", Format("TelescopeMoveAxe %d %d", axis, steps));
  if (steps != 0) {
    const link::FramedOrder order = link::framed::MoveSteps(steps);
    while (IsZELTSlewing(state, axis)) log.WaitStep("TelescopeMoveAxe");
    SendOrder(state, order, axis);
  }
  log.LogLine("TelescopeMoveAxe", "End TelescopeMoveAxe");
}

int TelescopeMove(DriverState& state, int32_t alphaSteps, int32_t deltaSteps) {
  state.log.LogLine("TelescopeMove", Format("TelescopeMove %d %d", alphaSteps, deltaSteps));
  TelescopeMoveAxe(state, link::kDeltaAxis, deltaSteps);
  TelescopeMoveAxe(state, link::kAlphaAxis, alphaSteps);
  state.log.LogLine("TelescopeMove", "End TelescopeMove");
  return 1;
}

bool MoveOffsetDirectAD(DriverState& state, double alphaOffset, double deltaOffset) {
  const SpeedRecord& speeds = state.settings.SpeedIntZELT;
  OffsetAxis(state, link::kAlphaAxis, RoundToInt32(speeds.Resol_AD * alphaOffset / kTwoPi),
             "MoveOffsetDirectAD");
  OffsetAxis(state, link::kDeltaAxis, RoundToInt32(speeds.Resol_DEC * deltaOffset / kTwoPi),
             "MoveOffsetDirectAD");
  return true;
}

int MoveOffsetDirectStep(DriverState& state, int32_t alphaSteps, int32_t deltaSteps) {
  OffsetAxis(state, link::kAlphaAxis, alphaSteps, "MoveOffsetDirectStep");
  OffsetAxis(state, link::kDeltaAxis, deltaSteps, "MoveOffsetDirectStep");
  return 1;
}

}  // namespace zelt::motion
