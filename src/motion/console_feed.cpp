#include "motion/console_feed.h"

#include <cmath>

#include "common/numbers.h"
#include "link/orders.h"
#include "motion/pec_correction.h"

namespace zelt::motion {

std::optional<TrackingReport> TrackingReportOf(const std::optional<link::TrackingState>& reply,
                                               bool dirAD) {
  if (!reply || !reply->RateReported()) return std::nullopt;
  TrackingReport r;
  // Shown only; a reply with bytes 1..3 at 0 must not end the whole position update.
  r.controllerRate =
      reply->rateTimer == 0 ? 0 : link::kTimerClock / reply->rateTimer * 256 + reply->rateFraction;
  r.pecIndex = reply->pecIndex;
  r.nextCorrection = reply->nextCorrection * 2;
  if (!dirAD) {
    r.pecIndex = kWormTurnUnits - r.pecIndex;
    r.nextCorrection = kWormTurnUnits - r.nextCorrection;
  }
  r.indexByte = reply->indexByte;
  return r;
}

TrackingStatus TrackingStatusOf(const std::optional<link::TrackingState>& reply) {
  if (!reply) return {};
  return {reply->status & 15, reply->status, reply->state};
}

HourAngleParts SplitHourAngle(double hourAngle) {
  const double hh = hourAngle * 12 / kPi;
  // Split whole hundredths of a second (the console's precision): 12.5 h in radians comes back
  // as 12.4999999999998 h, which truncation alone would show as 12:29:60.00.
  const double total = static_cast<double>(Round(std::fabs(hh) * 360000)) / 100;
  HourAngleParts p;
  const double hours = Int(total / 3600);
  p.minutes = Int((total - hours * 3600) / 60);
  p.seconds = total - hours * 3600 - p.minutes * 60;
  p.hours = std::copysign(hours, hh);  // -0 east of the meridian within the first hour
  return p;
}

std::optional<std::string> UpdateMeasuredRates(diag::InfosConsoleVar& v, int32_t rawAlpha,
                                               int32_t rawDelta, double updateTime) {
  const double dt = Frac(updateTime - v.previousSampleTime) * 24 * 3600;
  if (dt == 0 || !std::isfinite(dt))
    return "Avertissement (non fatal), problème de calcul lignes  : 928 à 937 -> Floating point "
           "division by zero";
  v.measuredAlphaRate = (rawAlpha - v.previousAlpha) / dt;
  v.previousAlpha = rawAlpha;
  v.measuredDeltaRate = (rawDelta - v.previousDelta) / dt;
  v.previousDelta = rawDelta;
  return std::nullopt;
}

}  // namespace zelt::motion
