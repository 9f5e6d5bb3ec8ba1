// The periodic update: the position reading (position/position_reader.h), then the schedule's
// own work: the measured rates, the controller's tracking state and the PEC work of an idle
// Alpha axis, and the console's values.
#include <optional>
#include <string>

#include "common/error.h"
#include "connection/connection.h"
#include "connection/pec_requests.h"
#include "connection/tracking_state.h"
#include "console/console_fill.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "link/framed_orders.h"
#include "link/replies.h"
#include "motion/axis_control.h"
#include "motion/current_tracking_rate.h"
#include "motion/tracking_rate_update.h"
#include "pointing/park_state.h"
#include "position/measured_rates.h"
#include "position/position_reader.h"
#include "position/sidereal.h"

namespace zelt::connection {
namespace {

constexpr const char* kPlace = position::kReadingPlace;

}  // namespace

bool Connection::UpdatePosition() {
  Log& log = parts_.log;
  log.TraceEnter(kPlace);
  // The tracking state is asked in the reading's round, so that its reply is in step too.
  TrackingAnswer tracking;
  const position::PositionUpdate update = parts_.reader.Update([&] { tracking = AskTracking(); });
  if (!update.accepted) return true;
  try {
    ScheduleWork(update, tracking);
  } catch (const DriverError& e) {
    log.LogLine(kPlace, std::string("Erreur fatale, exception globale : ") + e.what());
    Raise(kUpdateErrorPrefix + std::string(e.what()));
  }
  log.TraceExit(kPlace);
  return true;
}

Connection::TrackingAnswer Connection::AskTracking() {
  TrackingAnswer answer;
  answer.alphaIdle = !parts_.axes.AxisBusy(link::kAlphaAxis);
  if (answer.alphaIdle) {
    std::string reply;
    const bool acknowledged =
        parts_.link.Send(link::framed::TrackingStateQuery(), link::kAlphaAxis, reply);
    answer.tracking = link::ReadTrackingState(acknowledged, reply);
  }
  return answer;
}

void Connection::ScheduleWork(const position::PositionUpdate& update,
                              const TrackingAnswer& answer) {
  Log& log = parts_.log;
  const SettingsRecords& settings = parts_.settings;
  const SpeedRecord& speeds = settings.SpeedIntZELT;
  const std::optional<std::string> warning =
      parts_.consoleValues.values.With([&](diag::InfosConsoleVar& v) {
        v.computedRate = parts_.trackingRate.Get();
        return position::UpdateMeasuredRates(v, update.rawAlpha, update.rawDelta,
                                             update.updateTime);
      });
  if (warning) log.LogLine(kPlace, *warning);

  // The console shows the hour angle of every update, moving or not.
  const long double h = position::HourAngle(parts_.clock, settings.Longitude, update.fix.alpha);
  const position::HourAngleSplit hourAngle = position::SplitHourAngle(h);
  double pecPosition = 0;
  if (answer.alphaIdle) {
    log.LogLine(kPlace, "No Slewing...");
    const TrackingReading tracking = ReadTracking(answer.tracking, speeds.DIR_AD);
    parts_.consoleValues.values.With(
        [&](diag::InfosConsoleVar& v) { ApplyTrackingToConsole(v, tracking); });
    if (tracking.rateReported)
      parts_.pec.With([&](motion::PecState& pec) { pec.PecIndex = tracking.pecIndex; });
    log.LogLine(kPlace, "Index Pec done...");

    // A parked mount keeps its motors still: a controller restarts one on a new rate.
    const bool parked = parts_.park.Parked() || parts_.park.Parking();
    if ((settings.King_Activated || settings.PEC_Activated) && !parked &&
        !parts_.axes.AxisBusy(link::kAlphaAxis)) {
      pecPosition = motion::UpdateTrackingRate(
          {log, settings, parts_.trackingRate, parts_.pec, parts_.consoleValues, parts_.axes},
          update.fix.delta, static_cast<double>(h),
          updateIntervalMs_ > 0 ? updateIntervalMs_ : kUpdateIntervalMs);
    }

    // The lock stays held while the orders go out, so the console cannot queue one twice.
    parts_.consoleValues.requests.With([&](diag::PecRequests& requests) {
      for (const link::FramedOrder& order : TakePecOrders(requests))
        parts_.axes.SendOrder(order, link::kAlphaAxis);
    });
  }

  position::UpdateConsoleValues values;
  values.updateTime = update.updateTime;
  values.rawAlpha = update.rawAlpha;
  values.rawDelta = update.rawDelta;
  values.hourAngle = hourAngle;
  values.pecPosition = pecPosition;
  parts_.consoleValues.values.With([&](diag::InfosConsoleVar& v) {
    // PecLock inside ConsoleLock: the one nesting of these two locks.
    values.pecIndex = parts_.pec.With([](const motion::PecState& pec) { return pec.PecIndex; });
    position::FillConsoleAfterUpdate(v, values);
  });
  log.LogLine(kPlace, "InfosConsoleVar console var done");
}

}  // namespace zelt::connection
