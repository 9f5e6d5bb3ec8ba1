// Manual moves and stops of the axes, as the host's motion buttons and the pulse guiding ask
// for them. Host thread, except STOPTelescope, which the pulse timers also call from their own
// workers (see StopPending and MoveSpeedState in host/driver_state.h).
#pragma once

#include <cstdint>
#include <optional>

#include "link/framed_orders.h"

namespace zelt {
class DriverState;
}

namespace zelt::motion {

// Speed index as the host gives it.
inline constexpr uint8_t kFastPointingSpeed = 0;  // V_Point_R_*
inline constexpr uint8_t kSlowPointingSpeed = 1;  // V_Point_L_*
inline constexpr uint8_t kCorrectionSpeed = 2;    // V_Corr_P_*, the guiding speed

struct ManualMove {
  int axis;
  link::FramedOrder order;
};

// The order of a manual move for a direction code as the host gives it (0 and 1 move Delta, 2
// and 3 Alpha; 0 and 3 take the X/G/D family, 1 and 2 the W/F/Q family, by speed index);
// nothing for a direction above 3 or a speed above 2.
std::optional<ManualMove> ManualMoveOrder(uint8_t direction, uint8_t speed);

// Starts the manual move of (direction, speed) and records the speed for the axis's stop. On a
// German mount with the tube west, swapNorthSouth exchanges directions 0 and 1 (the host's
// buttons; pulse guiding passes false). Dropped with a log line while exactly one stop is in
// progress. Waits while the axis is busy. Nothing is sent for an unknown direction or speed.
void MoveTelescope(DriverState& state, uint8_t direction, uint8_t speed, bool swapNorthSouth);

// Stops the chosen axes by their recorded speed: a pointing-speed axis gets StopOrder when it
// moves and is waited for, a correction-speed axis gets NominalRate whether it moves or not.
// Disables the backlash and slew-delay timers first when called on the host's thread (they are
// window timers of that thread; a pulse worker leaves them alone). Any thread.
void STOPTelescope(DriverState& state, bool stopAlpha, bool stopDelta);

// Alpha's tracking off and Delta's rate to zero, each once its axis is idle.
void STOP_ALL_Telescope(DriverState& state);

// Export bodies; all return true.
bool MoveEngine(DriverState& state, uint8_t direction, uint8_t speed);
bool StopTelescopeEngine(DriverState& state, bool stopAlpha, bool stopDelta);
bool StopAllTelescopeEngine(DriverState& state);

}  // namespace zelt::motion
