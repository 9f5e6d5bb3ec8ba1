#include "motion/tracking_rate_update.h"

#include "diag/console_state.h"
#include "diag/log.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "motion/tracking_update.h"

namespace zelt::motion {

double UpdateTrackingRate(const SettingsRecords& settings, GuardedPecState& pec,
                          diag::ConsoleState& console, AxisControl& axes, Log& log,
                          double declination, double hourAngle, int32_t intervalMs) {
  TrackingRateInputs in;
  in.trackingRate = settings.SpeedIntZELT.V_Guidage_AD;
  in.kingActive = settings.King_Activated;
  in.pecActive = settings.PEC_Activated;
  in.latitude = settings.Latitude;
  in.intervalMs = intervalMs;
  in.declination = declination;
  in.hourAngle = hourAngle;
  pec.With([&](const PecState& state) {
    in.pec = state.tables;
    in.pecIndex = state.PecIndex;
  });

  const TrackingRateUpdate update = ComputeTrackingRate(in);
  for (const std::string& line : update.lines) log.LogLine(kTrackingUpdatePlace, line);
  console.values.With([&](diag::InfosConsoleVar& values) { values.computedRate = update.rate; });
  axes.SendOrder(update.order, link::kAlphaAxis);
  log.LogLine(kTrackingUpdatePlace, update.sentLine);
  return update.pecPosition;
}

}  // namespace zelt::motion
