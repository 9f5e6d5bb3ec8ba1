// Relative step moves of the axes.
#include "common/format.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"

namespace zelt::motion {

// Returns true only when the count is non-zero, the wait for the axis succeeds and SendDecided
// reports the order sent; a count of 0 skips both wait and send.
bool AxisControl::MoveAxis(int axis, int32_t steps, const OrderTicket& ticket) {
  log_.LogLine("TelescopeMoveAxe", Format("TelescopeMoveAxe %d %d", axis, steps));
  bool sent = false;
  if (steps != 0) {
    const link::FramedOrder order = link::framed::MoveSteps(steps);
    sent = WaitForAxis(axis, "TelescopeMoveAxe", &AxisControl::AxisMoving, &ticket) &&
           SendDecided("TelescopeMoveAxe", order, axis, ticket, true);
  }
  log_.LogLine("TelescopeMoveAxe", "End TelescopeMoveAxe");
  return sent;
}

void AxisControl::MoveAxes(int32_t alphaSteps, int32_t deltaSteps, const OrderTicket& ticket) {
  log_.LogLine("TelescopeMove", Format("TelescopeMove %d %d", alphaSteps, deltaSteps));
  // Delta goes before Alpha, and MoveAxis's results are dropped, so a failed Delta move does not
  // stop the Alpha one.
  MoveAxis(link::kDeltaAxis, deltaSteps, ticket);
  MoveAxis(link::kAlphaAxis, alphaSteps, ticket);
  log_.LogLine("TelescopeMove", "End TelescopeMove");
}

void AxisControl::MoveOffsetSteps(int32_t alphaSteps, int32_t deltaSteps, std::string_view place) {
  // One ticket is shared by both axes; a failed wait on Alpha skips only Alpha, and Delta is still
  // tried.
  const OrderTicket ticket = Decide();
  for (const auto& [axis, steps] :
       {std::pair{link::kAlphaAxis, alphaSteps}, std::pair{link::kDeltaAxis, deltaSteps}}) {
    if (steps == 0) continue;
    const link::FramedOrder order = link::framed::MoveSteps(steps);
    if (WaitForAxis(axis, place, &AxisControl::AxisBusy, &ticket))
      SendDecided(place, order, axis, ticket, true);
  }
}

}  // namespace zelt::motion
