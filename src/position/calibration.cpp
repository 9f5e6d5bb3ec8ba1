/*
 * Ties a sky position to the step counters. ComputeCalibration turns the position into mechanical
 * angles, flipped over the pole for a tube west of a German pier, pairs them with the counter
 * angles and logs each stage. ApplyCalibration then copies the result, the raw counters and the
 * read time into the position record.
 */
#include "position/calibration.h"

#include <cmath>

#include "common/format.h"
#include "common/numbers.h"
#include "position/sidereal.h"

namespace zelt::position {
namespace {

std::string PairLine(const char* head, double a, double b) {
  return head + ShortestText(a) + " " + ShortestText(b);
}

}  // namespace

bool CalibrationPositionValid(double alpha, double delta) {
  // NaN and infinities fail isfinite; a declination of exactly +-pi/2 is accepted.
  return std::isfinite(alpha) && std::isfinite(delta) && std::fabs(delta) <= kPi / 2;
}

double CounterAngle(int32_t raw, int32_t resolution) {
  // For example, raw -250 at resolution 1000 gives Frac(-0.25) x 2 pi = -pi/2, and raw 1250 gives
  // pi/2.
  return Frac(static_cast<double>(raw) / static_cast<double>(resolution)) * kTwoPi;
}

CalibrationReferences ComputeCalibration(double alpha, double delta, bool tubeWestOnGermanMount,
                                         int32_t rawAlpha, int32_t rawDelta,
                                         const SpeedRecord& speeds) {
  CalibrationReferences r;
  r.reportedAlpha = alpha;
  NormalizeAngle(r.reportedAlpha);
  r.reportedDelta = delta;

  double mechanicalAlpha = alpha;
  double mechanicalDelta = delta;
  if (tubeWestOnGermanMount) {
    // Over the pole, a delta of 0.5 becomes pi - 0.5, about 2.64, and alpha gains pi.
    mechanicalDelta = kPi - delta;
    mechanicalAlpha = alpha + kPi;
  }
  // Calibrate1 is written before the normalising step, so it shows alpha + pi as computed.
  r.logLines.push_back(PairLine("Calibrate1 ", mechanicalAlpha, mechanicalDelta));
  NormalizeAngle(mechanicalAlpha);

  r.AlphaCodeurInit = CounterAngle(rawAlpha, speeds.Resol_AD);
  r.DeltaCodeurInit = CounterAngle(rawDelta, speeds.Resol_DEC);
  r.logLines.push_back(PairLine("Calibrate2 ", r.AlphaCodeurInit, r.DeltaCodeurInit));

  r.AlphaInit = mechanicalAlpha;
  // A southern declination such as -0.3 becomes 2 pi - 0.3. The flipped value pi - delta is at
  // least pi/2 for any valid delta, so it never needs this.
  r.DeltaInit = mechanicalDelta < 0 ? mechanicalDelta + kTwoPi : mechanicalDelta;
  r.logLines.push_back(PairLine("Calibrate3 ", r.AlphaInit, r.DeltaInit));
  return r;
}

void ApplyCalibration(PositionRecord& record, const CalibrationReferences& references,
                      int32_t rawAlpha, int32_t rawDelta, double countersUtc) {
  record.PrevRawAlpha = rawAlpha;
  record.PrevRawDelta = rawDelta;
  record.AlphaCodeurInit = references.AlphaCodeurInit;
  record.DeltaCodeurInit = references.DeltaCodeurInit;
  record.AlphaInit = references.AlphaInit;
  record.DeltaInit = references.DeltaInit;
  record.Alpha = references.reportedAlpha;
  record.Delta = references.reportedDelta;
  // Both times take countersUtc, the moment the Alpha counter was read.
  record.CalibrationTime = countersUtc;
  record.UpdateTime = countersUtc;
}

}  // namespace zelt::position
