// UpdateTrackingRate: the periodic update's re-send of the King- and PEC-corrected Alpha rate,
// once a second while the Alpha axis is idle and King or PEC is active. The one place where the
// update reaches the rate correction (motion/tracking_update.h computes it).
// Host thread; takes PecLock to copy the tables and ConsoleLock to store the rate, one at a
// time, and sends one order on the connection's port.
#pragma once

#include "config/settings_records.h"
#include "diag/console_state.h"
#include "motion/current_tracking_rate.h"
#include "motion/pec_state.h"

namespace zelt {
class Log;
}

namespace zelt::motion {

class AxisControl;

// What the correction reads and where it leaves its result; every part outlives the call.
struct TrackingRateParts {
  Log& log;
  const SettingsRecords& settings;          // King_Activated, PEC_Activated, Latitude
  const CurrentTrackingRate& trackingRate;  // the base rate
  GuardedPecState& pec;                     // tables and PecIndex, copied under PecLock
  diag::ConsoleState& console;              // the computed rate, under ConsoleLock
  AxisControl& axes;                        // sends the SetRate order to Alpha
};

// Applies King and PEC to the current tracking rate for the tube at `declination` and `hourAngle`
// (radians), stores the corrected rate as the console's computed rate and sends it to the Alpha
// axis. `intervalMs` is the update's interval. Returns the worm position P of the PEC part (arc
// seconds), 0 when PEC is off. Raises the range error, with nothing sent, for a rate without
// a timer value.
double UpdateTrackingRate(const TrackingRateParts& parts, double declination, double hourAngle,
                          int32_t intervalMs);

}  // namespace zelt::motion
