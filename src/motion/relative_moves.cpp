// Relative step moves of the axes.
#include "common/format.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"

namespace zelt::motion {

void AxisControl::TelescopeMoveAxe(int axis, int32_t steps) {
  log_.LogLine("TelescopeMoveAxe", Format("TelescopeMoveAxe %d %d", axis, steps));
  if (steps != 0) {
    const link::FramedOrder order = link::framed::MoveSteps(steps);
    if (WaitForAxis(axis, "TelescopeMoveAxe", &AxisControl::IsZELTSlewing, true))
      SendMove(order, axis);
  }
  log_.LogLine("TelescopeMoveAxe", "End TelescopeMoveAxe");
}

void AxisControl::TelescopeMove(int32_t alphaSteps, int32_t deltaSteps) {
  log_.LogLine("TelescopeMove", Format("TelescopeMove %d %d", alphaSteps, deltaSteps));
  TelescopeMoveAxe(link::kDeltaAxis, deltaSteps);
  TelescopeMoveAxe(link::kAlphaAxis, alphaSteps);
  log_.LogLine("TelescopeMove", "End TelescopeMove");
}

void AxisControl::MoveOffsetSteps(int32_t alphaSteps, int32_t deltaSteps, std::string_view place) {
  for (const auto& [axis, steps] :
       {std::pair{link::kAlphaAxis, alphaSteps}, std::pair{link::kDeltaAxis, deltaSteps}}) {
    if (steps == 0) continue;
    const link::FramedOrder order = link::framed::MoveSteps(steps);
    if (WaitForAxis(axis, place, &AxisControl::AxisBusy, true)) SendMove(order, axis);
  }
}

}  // namespace zelt::motion
