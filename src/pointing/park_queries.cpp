/*
 * Answers the host's park questions by writing the Parked or Parking flag as 1 or 0, always
 * reporting success.
 */
#include "pointing/park_queries.h"

#include "host/driver_state.h"
#include "host/out_argument.h"

namespace zelt {

bool IsParked(DriverState& state, uint8_t* parked) {
  host::OutArgument(parked) = state.Parked ? 1 : 0;
  return true;
}

bool IsParking(DriverState& state, uint8_t* parking) {
  host::OutArgument(parking) = state.Parking ? 1 : 0;
  return true;
}

}  // namespace zelt
