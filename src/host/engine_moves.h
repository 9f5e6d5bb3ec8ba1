// The motion exports' work on the driver state: a manual move in the host's direction code
// (north and south exchanged on a German mount with the tube west) and a relative move given as
// angles. The exports wrap these; the tests against the simulator call them on their own state.
#pragma once

#include <cstdint>

namespace zelt {

class DriverState;

namespace host {

void MoveEngine(DriverState& state, uint8_t direction, uint8_t speedIndex);
// Offsets in radians, turned into steps at each axis's resolution.
void MoveOffsetDirectAD(DriverState& state, double alphaOffset, double deltaOffset);

}  // namespace host
}  // namespace zelt
