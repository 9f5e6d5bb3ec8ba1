/*
 * ComputeTrackingRate derives the Alpha rate from the base rate, applying King first and then PEC.
 * It collects the log lines and encodes one SetRate order, and it has no side effects. Because
 * SetRate raises before returning, the caller receives either the whole update or nothing.
 */
#include "motion/tracking_update.h"

#include "common/format.h"
#include "link/orders.h"
#include "motion/king.h"
#include "motion/pec_correction.h"

namespace zelt::motion {

TrackingRateUpdate ComputeTrackingRate(const TrackingRateInputs& in) {
  TrackingRateUpdate u;
  double rate = in.trackingRate;
  if (in.kingActive) {
    // King's rate is below sidereal above the horizon (the factor is below 1 there).
    rate *= KingFactor(in.latitude, in.declination, in.hourAngle);
    u.lines.push_back(Format("King Update : %1.10f", rate));
  }
  if (in.pecActive) {
    u.lines.push_back("PEC update start");
    PecCorrection pec = ComputePecCorrection(in.pec, in.pecIndex, in.intervalMs);
    u.lines.insert(u.lines.end(), pec.lines.begin(), pec.lines.end());
    u.pecPosition = pec.position;
    // PEC scales the rate already corrected by King. Example: 1000 x 0.99 from King is 990, and a
    // sum of 0.001 gives 989.01.
    rate *= 1 - pec.sum;
  }
  u.rate = rate;
  u.order = link::framed::SetRate(rate);
  // Logs the timer value, not the rate. Example: 8e7 / 1000 gives 80000.
  u.sentLine = Format("PEC Update : %1.10f", link::kTimerClock / rate);
  return u;
}

}  // namespace zelt::motion
