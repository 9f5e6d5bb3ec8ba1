// The host's position questions: copies of PositionRecord taken under PositionLock. They need
// no connection; before the first update they answer the zero record of load time.
// Host thread. Out pointers must not be null (an error is raised otherwise).
#pragma once

#include <cstdint>

namespace zelt {

class DriverState;

bool GetAlphaCodeurs(DriverState& state, double* alpha);  // right ascension, radians
bool GetDeltaCodeurs(DriverState& state, double* delta);  // declination, radians
bool GetRawAlphaDeltaCodeurs(DriverState& state, int32_t* rawAlpha, int32_t* rawDelta);

// Raw positions the host may ask for but the mount does not measure: always 0 arcseconds.
double GetRawPositionAlphaInitArcsec(DriverState& state);
double GetRawPositionDeltaInitArcsec(DriverState& state);
double GetRawPositionDeltaArcsec(DriverState& state);

}  // namespace zelt
