// UpdateTrackingRate as a pure computation: the King- and PEC-corrected Alpha rate that the
// periodic position update re-sends each second while the Alpha axis is idle and King or PEC is
// active. The caller copies its inputs under their locks (PEC tables and PecIndex under PecLock)
// and then, in this order: logs `lines` at place kTrackingUpdatePlace, stores `rate` as the
// console's computed rate (ConsoleLock), sends `order` to the Alpha axis, logs `sentLine`.
// At most one framed order per update. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_records.h"
#include "link/framed_orders.h"

namespace zelt::motion {

inline constexpr std::string_view kTrackingUpdatePlace = "RetrieveDataAlphaDelta_Internal";

struct TrackingRateInputs {
  double trackingRate = 0;  // the current tracking rate, microsteps per second
  bool kingActive = false;
  bool pecActive = false;
  double latitude = 0;        // site latitude, radians
  PecTables pec;              // copy taken under PecLock
  int32_t pecIndex = 0;       // worm phase counter 0..25600, copied with the tables
  int32_t intervalMs = 1000;  // the periodic update's interval
  double declination = 0;     // of the tube's position, radians
  double hourAngle = 0;       // of the tube's position, radians
};

struct TrackingRateUpdate {
  double rate = 0;                 // the corrected rate, microsteps per second
  double pecPosition = 0;          // worm position P (arc seconds) when PEC ran, else 0
  link::FramedOrder order;         // SetRate of `rate`, for the Alpha axis
  std::vector<std::string> lines;  // "King Update : %1.10f" (rate after King), "PEC update
                                   // start", "Periode=<T_i>" x 4 (when PEC is active)
  std::string sentLine;            // "PEC Update : %1.10f" with the timer value 8e7 / rate
};

// rate := trackingRate; King: rate x KingFactor(latitude, declination, hourAngle); PEC:
// rate x (1 - S) (motion/pec_correction.h). Raises the range error when the rate has no timer
// value (link::RateTimerValue), before anything is logged, stored or sent.
TrackingRateUpdate ComputeTrackingRate(const TrackingRateInputs& in);

}  // namespace zelt::motion
