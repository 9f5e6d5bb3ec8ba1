// Relative moves of the axes by a signed step count (microsteps), for the slews, the backlash
// take-up, the park sequence, the console and the host's offset order. Host thread.
//
// A count must fit 31 bits and a sign (|steps| < 2^31): -2^31 raises the range error instead of
// reaching the controller as a move of 0.
#pragma once

#include <cstdint>

namespace zelt {
class DriverState;
}

namespace zelt::motion {

// MoveSteps to one axis once the controller reports it idle (its own status, not AxisBusy, so
// that the backlash take-up may call it while its timer is enabled). A count of 0 sends nothing;
// both log lines are written in every case.
void TelescopeMoveAxe(DriverState& state, int axis, int32_t steps);

// Delta first, then Alpha. Returns 1.
int TelescopeMove(DriverState& state, int32_t alphaSteps, int32_t deltaSteps);

// Both axes by angles in radians (Round(resolution x angle / 2 pi) steps), Alpha first, each
// once AxisBusy is false; an axis whose count rounds to 0 gets nothing. Export body: true.
bool MoveOffsetDirectAD(DriverState& state, double alphaOffset, double deltaOffset);

// Both axes by step counts, as MoveOffsetDirectAD (the console's step move). Returns 1.
int MoveOffsetDirectStep(DriverState& state, int32_t alphaSteps, int32_t deltaSteps);

}  // namespace zelt::motion
