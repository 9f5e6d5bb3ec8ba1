// What every motion order of one axis builds on: sending a framed order on the connection's
// port, and the axis's motion status.
//
// Axis: 0 = Alpha, 1 = Delta. Any thread (the host's thread, a pulse timer's worker); each
// exchange is atomic under PortLock, a sequence of them is not.
#pragma once

#include "link/framed_orders.h"

namespace zelt {
class DriverState;
}

namespace zelt::motion {

inline constexpr const char* kNoStatusText =
    "Erreur lecture état mouvement ZELT32, pas de réponse !";

// Sends `order` to the axis on the open port (state.PortHandle). The controller's acknowledge is
// not looked at: a refused order reads as a silent one.
void SendOrder(DriverState& state, const link::FramedOrder& order, int axis);

// The controller's own motion status: true while the axis moves (reply other than 1). Up to
// three status exchanges; raises kNoStatusText when none is answered.
bool IsZELTSlewing(DriverState& state, int axis);

// IsZELTSlewing, or a backlash take-up pending (the backlash timer exists and is enabled).
// Every motion order waits with WaitStep while it is true.
bool AxisBusy(DriverState& state, int axis);

}  // namespace zelt::motion
