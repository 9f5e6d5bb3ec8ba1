/*
 * Answers the host's position questions from the shared record, taking each value under
 * PositionLock. The three arcsecond queries answer 0 without touching the state.
 */
#include "position/position_queries.h"

#include <mutex>

#include "host/driver_state.h"
#include "host/out_argument.h"

namespace zelt {

bool GetAlphaCodeurs(DriverState& state, double* alpha) {
  // The out pointer is checked before the lock is taken, so a null argument raises without
  // locking.
  double& out = host::OutArgument(alpha);
  std::lock_guard<std::recursive_mutex> guard(state.PositionLock);
  out = state.position.Alpha;
  return true;
}

bool GetDeltaCodeurs(DriverState& state, double* delta) {
  double& out = host::OutArgument(delta);
  std::lock_guard<std::recursive_mutex> guard(state.PositionLock);
  out = state.position.Delta;
  return true;
}

bool GetRawAlphaDeltaCodeurs(DriverState& state, int32_t* rawAlpha, int32_t* rawDelta) {
  int32_t& alphaOut = host::OutArgument(rawAlpha);
  int32_t& deltaOut = host::OutArgument(rawDelta);
  std::lock_guard<std::recursive_mutex> guard(state.PositionLock);
  // Both counters are read under one lock, so the pair always comes from the same update.
  alphaOut = state.position.RawAlpha;
  deltaOut = state.position.RawDelta;
  return true;
}

// The state is not read, so this answers 0 even before any connection or update.
double GetRawPositionAlphaInitArcsec(DriverState&) {
  return 0.0;
}

double GetRawPositionDeltaInitArcsec(DriverState&) {
  return 0.0;
}

double GetRawPositionDeltaArcsec(DriverState&) {
  return 0.0;
}

}  // namespace zelt
