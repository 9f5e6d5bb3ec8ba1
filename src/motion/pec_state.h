// The library's periodic error correction state, guarded by PecLock: the harmonic tables (from
// the settings or StartPecSpeedEngineDevice_DLL), the worm phase PecIndex and the raw
// right-ascension arc seconds of the periodic update. Any thread, one copy under the lock.
#pragma once

#include <cstdint>

#include "common/guarded.h"
#include "config/settings_records.h"

namespace zelt::motion {

struct PecState {
  PecTables tables;
  int32_t PecIndex = 0;
  double RawAlphaArcsec = 0;
  int32_t LastRawPecIndex = 0;
};

using GuardedPecState = Guarded<PecState>;  // PecLock

}  // namespace zelt::motion
