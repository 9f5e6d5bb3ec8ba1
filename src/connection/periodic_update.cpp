// The periodic update: the step counters read once and turned into the sky position, with the
// pier side, the measured rates, the controller's tracking state and the PEC work of an idle
// Alpha axis.
#include <optional>
#include <string>

#include "common/error.h"
#include "common/format.h"
#include "config/startup_settings.h"
#include "connection/connection.h"
#include "connection/pec_requests.h"
#include "connection/tracking_state.h"
#include "console/console_fill.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/controller_link.h"
#include "link/framed_orders.h"
#include "link/replies.h"
#include "motion/axis_control.h"
#include "motion/tracking_rate_update.h"
#include "pointing/park_state.h"
#include "position/counter_position.h"
#include "position/jump_check.h"
#include "position/measured_rates.h"
#include "position/position_tracker.h"
#include "position/sidereal.h"

namespace zelt::connection {
namespace {

constexpr const char* kPlace = "RetrieveDataAlphaDelta_Internal";

}  // namespace

bool Connection::RetrieveDataAlphaDelta() {
  try {
    return UpdateSteps();
  } catch (const DriverError& e) {
    parts_.log.LogLine(kPlace, std::string("Erreur fatale, exception globale : ") + e.what());
    Raise(kUpdateErrorPrefix + std::string(e.what()));
  }
}

bool Connection::UpdateSteps() {
  Log& log = parts_.log;
  const SettingsRecords& settings = parts_.settings;
  const SpeedRecord& speeds = settings.SpeedIntZELT;
  log.TraceEnter(kPlace);

  // Universal time on both ends, so a change of the local clock's offset between calibration
  // and update does not turn the sky position.
  position::PositionRecord record = parts_.position.Position();
  const double elapsed = position::BeginUpdate(record, parts_.clock);
  const double updateTime = record.UpdateTime;
  parts_.position.SetPosition(record);
  log.LogLine(kPlace, Format("Delta Time=%1.10f rad", elapsed));

  int32_t rawA = 0;
  int32_t rawD = 0;
  if (link::ReadAlphaDeltaEncoder(parts_.link.exchange(), parts_.link.Handle(), rawA, rawD) != 0) {
    StopTimers();
    Raise(kPortSilentText);
  }
  log.LogLine(kPlace, Format("ReadAlphaDeltaEncoder %d , %d", rawA, rawD));

  const position::JumpCheck jump =
      position::CheckCounterJump(jumpCount_, record.PrevRawAlpha, rawA, record.PrevRawDelta, rawD,
                                 speeds.Resol_AD, speeds.Resol_DEC);
  for (const std::string& line : jump.logLines) log.LogLine(kPlace, line);
  if (jump.verdict == position::JumpVerdict::Fatal) {
    StopTimers();
    log.LogLine(kPlace, jump.errorText);
    Raise(jump.errorText);
  }
  // A tolerated jump stores nothing: the next reading compares with the same counters.
  if (jump.verdict == position::JumpVerdict::Tolerated) return true;

  const std::optional<std::string> warning =
      parts_.consoleValues.values.With([&](diag::InfosConsoleVar& v) {
        return position::UpdateMeasuredRates(v, rawA, rawD, updateTime);
      });
  if (warning) log.LogLine(kPlace, *warning);

  position::PositionFix fix;
  try {
    fix = position::LocatePosition(record, elapsed, rawA, rawD, speeds, settings.Monture_Allemande);
  } catch (const DriverError& e) {
    log.LogLine(kPlace, e.what());
    throw;
  }
  for (const std::string& line : fix.logLines) log.LogLine(kPlace, line);

  if (settings.Monture_Allemande && fix.tubeWest != parts_.position.TubeWest()) {
    // The store keeps the side for the next start-up; written when it changes, not each second.
    config::WriteRegistryBool(parts_.settingsStore, "TelescopeZenithOuest", fix.tubeWest);
  }
  parts_.position.SetTubeWest(fix.tubeWest);

  parts_.consoleValues.values.With(
      [&](diag::InfosConsoleVar& v) { v.computedRate = speeds.V_Guidage_AD; });

  // The console shows the hour angle of every update, moving or not.
  const long double h = position::HourAngle(parts_.clock, settings.Longitude, fix.alpha);
  const position::HourAngleSplit hourAngle = position::SplitHourAngle(h);
  double pecPosition = 0;
  if (!parts_.axes.AxisBusy(link::kAlphaAxis)) {
    log.LogLine(kPlace, "No Slewing...");
    std::string reply;
    const bool acknowledged =
        parts_.link.Send(link::framed::TrackingStateQuery(), link::kAlphaAxis, reply);
    const TrackingReading reading =
        ReadTracking(link::ReadTrackingState(acknowledged, reply), speeds.DIR_AD);
    parts_.consoleValues.values.With(
        [&](diag::InfosConsoleVar& v) { ApplyTrackingToConsole(v, reading); });
    if (reading.rateReported)
      parts_.pec.With([&](motion::PecState& pec) { pec.PecIndex = reading.pecIndex; });
    log.LogLine(kPlace, "Index Pec done...");

    // A parked mount keeps its motors still: a controller restarts one on a new rate.
    const bool parked = parts_.park.Parked() || parts_.park.Parking();
    if ((settings.King_Activated || settings.PEC_Activated) && !parked &&
        !parts_.axes.AxisBusy(link::kAlphaAxis)) {
      pecPosition = motion::UpdateTrackingRate(
          {log, settings, parts_.pec, parts_.consoleValues, parts_.axes}, fix.delta,
          static_cast<double>(h), updateIntervalMs_ > 0 ? updateIntervalMs_ : kUpdateIntervalMs);
    }

    // The lock stays held while the orders go out, so the console cannot queue one twice.
    parts_.consoleValues.requests.With([&](diag::PecRequests& requests) {
      for (const link::FramedOrder& order : TakePecOrders(requests))
        parts_.axes.SendOrder(order, link::kAlphaAxis);
    });
  }

  position::StoreUpdate(record, fix, rawA, rawD);
  parts_.position.SetPosition(record);
  log.LogLine(kPlace,
              "End RetrieveAlphaDelta " + ShortestText(fix.alpha) + " " + ShortestText(fix.delta));

  position::UpdateConsoleValues values;
  values.updateTime = updateTime;
  values.rawAlpha = rawA;
  values.rawDelta = rawD;
  values.hourAngle = hourAngle;
  values.pecPosition = pecPosition;
  parts_.consoleValues.values.With([&](diag::InfosConsoleVar& v) {
    // PecLock inside ConsoleLock: the one nesting of these two locks.
    values.pecIndex = parts_.pec.With([](const motion::PecState& pec) { return pec.PecIndex; });
    position::FillConsoleAfterUpdate(v, values);
  });
  log.LogLine(kPlace, "InfosConsoleVar console var done");
  log.TraceExit(kPlace);
  return true;
}

}  // namespace zelt::connection
