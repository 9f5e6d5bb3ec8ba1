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

bool Connection::UpdatePosition() {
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

  // The reading orders, in step with the controller or not at all: a late reply taken for
  // another order's would be a wrong position reported as true.
  const Reading reading = ReadInStep();
  const int32_t rawA = reading.rawAlpha;
  const int32_t rawD = reading.rawDelta;
  log.LogLine(kPlace, Format("ReadAlphaDeltaEncoder %d , %d", rawA, rawD));

  // The axes can have travelled at their fastest pointing rate, Alpha also tracking, since the
  // rejected reading.
  const double seconds = (updateTime - jumpTime_) * 86400.0;
  const position::JumpTravel travel = {
      position::MaxTravel(speeds.V_Point_R_AD + speeds.V_Guidage_AD, seconds),
      position::MaxTravel(speeds.V_Point_R_DEC, seconds)};
  const position::JumpCheck jump =
      position::CheckCounterJump(jump_, record.PrevRawAlpha, rawA, record.PrevRawDelta, rawD,
                                 speeds.Resol_AD, speeds.Resol_DEC, travel);
  jumpTime_ = updateTime;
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
    // A store that cannot be written loses it until the close, not the position.
    try {
      config::WriteRegistryBool(parts_.settingsStore, "TelescopeZenithOuest", fix.tubeWest);
    } catch (const DriverError& e) {
      log.LogLine(kPlace, std::string("Côté du tube non enregistré : ") + e.what());
    }
  }
  parts_.position.SetTubeWest(fix.tubeWest);

  parts_.consoleValues.values.With(
      [&](diag::InfosConsoleVar& v) { v.computedRate = speeds.V_Guidage_AD; });

  // The console shows the hour angle of every update, moving or not.
  const long double h = position::HourAngle(parts_.clock, settings.Longitude, fix.alpha);
  const position::HourAngleSplit hourAngle = position::SplitHourAngle(h);
  double pecPosition = 0;
  if (reading.alphaIdle) {
    log.LogLine(kPlace, "No Slewing...");
    const TrackingReading tracking = ReadTracking(reading.tracking, speeds.DIR_AD);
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

Connection::Reading Connection::ReadInStep() {
  Log& log = parts_.log;
  link::PortExchange& exchange = parts_.link.exchange();
  const link::SerialHandle handle = parts_.link.Handle();
  link::ExchangeWatch watch(exchange);
  // A dead line ends the update at its first silent exchange.
  const auto silent = [&] {
    positionTracked_ = false;
    StopTimers();
    Raise(kPortSilentText);
  };
  for (int round = 0;; ++round) {
    watch.Restart();
    Reading reading;
    if (link::ReadAlphaDeltaEncoder(exchange, handle, reading.rawAlpha, reading.rawDelta) != 0)
      silent();
    reading.alphaIdle = !parts_.axes.AxisBusy(link::kAlphaAxis);
    if (reading.alphaIdle) {
      std::string reply;
      const bool acknowledged =
          parts_.link.Send(link::framed::TrackingStateQuery(), link::kAlphaAxis, reply);
      if (watch.Silent()) silent();
      reading.tracking = link::ReadTrackingState(acknowledged, reply);
    }
    exchange.SettleLine(handle);
    if (!watch.OutOfStep()) return reading;
    // The late bytes are gone with the line quiet: the orders once more.
    log.LogLine(kPlace, round == 0 ? "Lecture désynchronisée, relue" : kOutOfStepText);
    if (round > 0) Raise(kOutOfStepText);
  }
}

}  // namespace zelt::connection
