// The raw right-ascension arc seconds the host may follow: the worm phase counter PecIndex
// (25600 units per worm turn) accumulated since the host last reset it. One worm turn is
// 9216000 x 3600 / Resol_AD arc seconds when Resol_AD counts microsteps per axis turn.
// Pure functions; the caller holds PecLock.
#pragma once

#include <cstdint>

namespace zelt::position {

struct RawAlphaArcsec {
  double RawAlphaArcsec = 0;    // arc seconds
  int32_t LastRawPecIndex = 0;  // PecIndex at the last reading, 0..25600
};

// Restarts the count at the worm phase `pecIndex`; the host's reset export answers 0.
void ResetRawAlphaArcsec(RawAlphaArcsec& raw, int32_t pecIndex, int32_t resolAlpha);

// Adds the worm motion since the last reading (a counter that passed 25600 and started again
// counts the wrapped difference) and returns the accumulated arc seconds. A resolution of 0
// or less adds nothing.
double AdvanceRawAlphaArcsec(RawAlphaArcsec& raw, int32_t pecIndex, int32_t resolAlpha);

}  // namespace zelt::position
