#include "motion/axis_orders.h"

#include <string>

#include "common/error.h"
#include "host/driver_state.h"
#include "link/commands.h"
#include "timing/window_timer.h"

namespace zelt::motion {

void SendOrder(DriverState& state, const link::FramedOrder& order, int axis) {
  std::string reply;
  link::SendCommand(state.portExchange, state.PortHandle, order, static_cast<uint8_t>(axis), reply);
}

bool IsZELTSlewing(DriverState& state, int axis) {
  state.log.TraceEnter("IsZELTSlewing");
  const auto status = link::QueryStatus(state.portExchange, state.PortHandle, axis);
  if (!status) Raise(kNoStatusText);
  state.log.TraceExit("IsZELTSlewing");
  return *status != 1;
}

bool AxisBusy(DriverState& state, int axis) {
  if (IsZELTSlewing(state, axis)) return true;
  return state.backlashTimer != nullptr && state.backlashTimer->Enabled();
}

}  // namespace zelt::motion
