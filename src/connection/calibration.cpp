// The calibration: a known sky position tied to the current step counters.
#include "position/calibration.h"
#include "common/error.h"
#include "common/format.h"
#include "connection/connection.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"
#include "position/position_tracker.h"

namespace zelt::connection {
namespace {

constexpr const char* kPlace = "Calibrate";

}  // namespace

bool Connection::Calibrate(double alpha, double delta) {
  Log& log = parts_.log;
  log.TraceBegin(kPlace);
  log.LogLine(kPlace, "Start Calibrate " + ShortestText(alpha) + " " + ShortestText(delta));
  // Every later update, the close's stored position and the next start-up would carry it.
  if (!position::CalibrationPositionValid(alpha, delta)) {
    const std::string text = std::string(kCalibrationRefusedText) + "alpha=" + ShortestText(alpha) +
                             " delta=" + ShortestText(delta);
    log.LogLine(kPlace, text);
    log.TraceEnd(kPlace);
    Raise(text);
  }
  bool result = false;
  if (!parts_.axes.AxisBusy(link::kAlphaAxis)) {
    int32_t rawAlpha = 0;
    int32_t rawDelta = 0;
    // A failed read leaves partial counters: calibrating on them would misplace the sky.
    if (link::ReadAlphaDeltaEncoder(parts_.link.exchange(), parts_.link.Handle(), rawAlpha,
                                    rawDelta) != 0) {
      log.LogLine(kPlace, "Lecture des codeurs impossible, calibration non faite");
    } else {
      const bool tubeWest = parts_.settings.Monture_Allemande && parts_.position.TubeWest();
      const position::CalibrationReferences references = position::ComputeCalibration(
          alpha, delta, tubeWest, rawAlpha, rawDelta, parts_.settings.SpeedIntZELT);
      for (const std::string& line : references.logLines) log.LogLine(kPlace, line);
      // Only the host's thread writes the record; readers take its lock for their copy.
      position::PositionRecord record = parts_.position.Position();
      position::ApplyCalibration(record, references, rawAlpha, rawDelta, parts_.clock);
      parts_.position.SetPosition(record);
      result = true;
    }
  }
  log.LogLine(kPlace, "End Calibrate");
  log.TraceEnd(kPlace);
  return result;
}

}  // namespace zelt::connection
