#include "position/position_reader.h"

#include <string>

#include "common/error.h"
#include "common/format.h"
#include "config/startup_settings.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/controller_link.h"
#include "position/calibration.h"
#include "position/position_tracker.h"

namespace zelt::position {
namespace {

constexpr const char* kCalibratePlace = "Calibrate";

}  // namespace

PositionUpdate PositionReader::Update(const std::function<void()>& alongside) {
  try {
    return Read(alongside);
  } catch (const DriverError& e) {
    p_.log.LogLine(kReadingPlace, std::string("Erreur fatale, exception globale : ") + e.what());
    Raise(kUpdateErrorPrefix + std::string(e.what()));
  }
}

bool PositionReader::Refresh() {
  Update();
  return true;
}

PositionUpdate PositionReader::Read(const std::function<void()>& alongside) {
  Log& log = p_.log;
  const SpeedRecord& speeds = p_.settings.SpeedIntZELT;

  const Counters counters = ReadInStep(alongside);
  // The sky turns on while the reading runs (ten exchanges or more, longer on a slow line or
  // when read again): the position is the Alpha count's at the time it was answered. Universal
  // time on both ends, so a change of the local clock's offset between calibration and update
  // does not turn the sky position.
  PositionRecord record = p_.position.Position();
  const double elapsed = BeginUpdate(record, counters.alphaTime);
  PositionUpdate update;
  update.updateTime = record.UpdateTime;
  log.LogLine(kReadingPlace, Format("Delta Time=%1.10f rad", elapsed));
  update.rawAlpha = counters.rawAlpha;
  update.rawDelta = counters.rawDelta;
  log.LogLine(kReadingPlace,
              Format("ReadAlphaDeltaEncoder %d , %d", update.rawAlpha, update.rawDelta));

  // The axes can have travelled at their fastest pointing rate, Alpha also tracking, since the
  // rejected reading.
  const double seconds = (update.updateTime - jumpTime_) * 86400.0;
  const JumpTravel travel = {MaxTravel(speeds.V_Point_R_AD + p_.trackingRate(), seconds),
                             MaxTravel(speeds.V_Point_R_DEC, seconds)};
  const JumpCheck jump =
      CheckCounterJump(jump_, record.PrevRawAlpha, update.rawAlpha, record.PrevRawDelta,
                       update.rawDelta, speeds.Resol_AD, speeds.Resol_DEC, travel);
  jumpTime_ = update.updateTime;
  for (const std::string& line : jump.logLines) log.LogLine(kReadingPlace, line);
  if (jump.verdict == JumpVerdict::Fatal) {
    log.LogLine(kReadingPlace, jump.errorText);
    LineLost(jump.errorText);
  }
  // A tolerated jump stores nothing: the next reading compares with the same counters.
  if (jump.verdict == JumpVerdict::Tolerated) return update;

  try {
    update.fix = LocatePosition(record, elapsed, update.rawAlpha, update.rawDelta, speeds,
                                p_.settings.Monture_Allemande);
  } catch (const DriverError& e) {
    log.LogLine(kReadingPlace, e.what());
    throw;
  }
  for (const std::string& line : update.fix.logLines) log.LogLine(kReadingPlace, line);

  const bool tubeWest = update.fix.tubeWest;
  if (p_.settings.Monture_Allemande && tubeWest != p_.position.TubeWest()) {
    // The store keeps the side for the next start-up; written when it changes, not each second.
    // A store that cannot be written loses it until the close, not the position.
    try {
      config::WriteRegistryBool(p_.settingsStore, config::Setting::TelescopeZenithOuest, tubeWest);
    } catch (const DriverError& e) {
      log.LogLine(kReadingPlace, std::string("Côté du tube non enregistré : ") + e.what());
    }
  }
  p_.position.SetTubeWest(tubeWest);

  StoreUpdate(record, update.fix, update.rawAlpha, update.rawDelta);
  p_.position.SetPosition(record);
  log.LogLine(kReadingPlace, "End RetrieveAlphaDelta " + ShortestText(update.fix.alpha) + " " +
                                 ShortestText(update.fix.delta));
  update.accepted = true;
  return update;
}

PositionReader::Counters PositionReader::ReadInStep(const std::function<void()>& alongside) {
  link::PortExchange& exchange = p_.link.exchange();
  const link::SerialHandle handle = p_.link.Handle();
  link::ExchangeWatch watch(exchange);
  for (int round = 0;; ++round) {
    watch.Restart();
    Counters counters;
    // A dead line ends the reading at its first silent exchange.
    if (link::ReadAlphaDeltaEncoder(exchange, handle, counters.rawAlpha, counters.rawDelta,
                                    &counters.alphaTime) != 0)
      LineLost(kPortSilentText);
    if (alongside) {
      alongside();
      if (watch.Silent()) LineLost(kPortSilentText);
    }
    exchange.SettleLine(handle);
    if (!watch.OutOfStep()) return counters;
    // The late bytes are gone with the line quiet: the orders once more.
    p_.log.LogLine(kReadingPlace, round == 0 ? "Lecture désynchronisée, relue" : kOutOfStepText);
    if (round > 0) Raise(kOutOfStepText);
  }
}

void PositionReader::LineLost(const std::string& text) {
  if (lineLost_) lineLost_();
  Raise(text);
}

bool PositionReader::Calibrate(double alpha, double delta) {
  Log& log = p_.log;
  log.TraceBegin(kCalibratePlace);
  log.LogLine(kCalibratePlace,
              "Start Calibrate " + ShortestText(alpha) + " " + ShortestText(delta));
  // Every later update, the close's stored position and the next start-up would carry it.
  if (!CalibrationPositionValid(alpha, delta)) {
    const std::string text = std::string(kCalibrationRefusedText) + "alpha=" + ShortestText(alpha) +
                             " delta=" + ShortestText(delta);
    log.LogLine(kCalibratePlace, text);
    log.TraceEnd(kCalibratePlace);
    Raise(text);
  }
  bool result = false;
  if (!p_.alphaBusy()) {
    int32_t rawAlpha = 0;
    int32_t rawDelta = 0;
    double alphaTime = 0;
    // A failed read leaves partial counters: calibrating on them would misplace the sky.
    if (link::ReadAlphaDeltaEncoder(p_.link.exchange(), p_.link.Handle(), rawAlpha, rawDelta,
                                    &alphaTime) != 0) {
      log.LogLine(kCalibratePlace, "Lecture des codeurs impossible, calibration non faite");
    } else {
      const bool tubeWest = p_.settings.Monture_Allemande && p_.position.TubeWest();
      const CalibrationReferences references =
          ComputeCalibration(alpha, delta, tubeWest, rawAlpha, rawDelta, p_.settings.SpeedIntZELT);
      for (const std::string& line : references.logLines) log.LogLine(kCalibratePlace, line);
      // Only the host's thread writes the record; readers take its lock for their copy.
      PositionRecord record = p_.position.Position();
      ApplyCalibration(record, references, rawAlpha, rawDelta, alphaTime);
      p_.position.SetPosition(record);
      result = true;
    }
  }
  log.LogLine(kCalibratePlace, "End Calibrate");
  log.TraceEnd(kCalibratePlace);
  return result;
}

}  // namespace zelt::position
