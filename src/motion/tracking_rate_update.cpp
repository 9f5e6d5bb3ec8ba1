/*
 * Gathers the update's inputs, calls ComputeTrackingRate, and only after it returns logs, stores
 * the rate and sends. A range error therefore leaves the console and the axis untouched.
 */
#include "motion/tracking_rate_update.h"

#include "diag/log.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "motion/tracking_update.h"

namespace zelt::motion {

double UpdateTrackingRate(const TrackingRateParts& parts, double declination, double hourAngle,
                          int32_t intervalMs) {
  TrackingRateInputs in;
  in.trackingRate = parts.trackingRate.Get();
  in.kingActive = parts.settings.King_Activated;
  in.pecActive = parts.settings.PEC_Activated;
  in.latitude = parts.settings.Latitude;
  // Only the copy is made under PecLock, so the lock is not held during the computation or the
  // send.
  parts.pec.With([&](const PecState& pec) {
    in.pec = pec.tables;
    in.pecIndex = pec.PecIndex;
  });
  in.intervalMs = intervalMs;
  in.declination = declination;
  in.hourAngle = hourAngle;
  const TrackingRateUpdate update = ComputeTrackingRate(in);
  for (const std::string& line : update.lines) parts.log.LogLine(kTrackingUpdatePlace, line);
  parts.console.values.With([&](diag::InfosConsoleVar& v) { v.computedRate = update.rate; });
  // SendOrder is used directly here, with no wait on the axis.
  parts.axes.SendOrder(update.order, link::kAlphaAxis);
  parts.log.LogLine(kTrackingUpdatePlace, update.sentLine);
  return update.pecPosition;
}

}  // namespace zelt::motion
