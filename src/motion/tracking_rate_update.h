// UpdateTrackingRate: the periodic update's re-sending of the King- and PEC-corrected Alpha
// tracking rate. The caller (the periodic position update) calls it only when King or PEC is
// active and the Alpha axis is idle; it neither checks the one nor waits for the other.
//
// One run: copies the PEC tables and PecIndex under PecLock, computes the rate
// (motion/tracking_update.h), logs its lines at "RetrieveDataAlphaDelta_Internal", stores the rate
// as the console's computed rate under ConsoleLock, sends one SetRate to Alpha and logs
// "PEC Update : %1.10f" with the timer value. A rate without a timer value raises the range error
// before anything is logged, stored or sent. Host thread (it reads the settings).
#pragma once

#include <cstdint>

#include "config/settings_records.h"
#include "motion/pec_state.h"

namespace zelt {
class Log;
}
namespace zelt::diag {
struct ConsoleState;
}

namespace zelt::motion {

class AxisControl;

inline constexpr int32_t kTrackingUpdateIntervalMs = 1000;

// `declination` and `hourAngle`: radians, of the tube's current position. Returns the worm
// position P in arc seconds that the PEC part computed, 0 when PEC is not active (the periodic
// update stores it as the console's PEC position).
double UpdateTrackingRate(const SettingsRecords& settings, GuardedPecState& pec,
                          diag::ConsoleState& console, AxisControl& axes, Log& log,
                          double declination, double hourAngle,
                          int32_t intervalMs = kTrackingUpdateIntervalMs);

}  // namespace zelt::motion
