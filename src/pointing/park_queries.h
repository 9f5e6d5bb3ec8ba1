// The host's park questions: copies of the Parked and Parking flags. No connection needed.
// Host thread. Out pointers must not be null (an error is raised otherwise).
#pragma once

#include <cstdint>

namespace zelt {

class DriverState;

bool IsParked(DriverState& state, uint8_t* parked);    // writes 1 or 0
bool IsParking(DriverState& state, uint8_t* parking);  // writes 1 or 0

}  // namespace zelt
