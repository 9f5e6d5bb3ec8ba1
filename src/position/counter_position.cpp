/*
 * Turns one counter reading into the reported sky position, in calls the update makes in order on
 * its own copy of the record. BeginUpdate stamps the reading's time and gives the sky rotation
 * since the calibration. LocatePosition combines both counter angles with the calibration
 * references and that rotation, then lets ResolvePierSide pick the side. StoreUpdate writes the
 * fix and the counters back into the copy.
 */
#include "position/counter_position.h"

#include <cmath>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "position/calibration.h"
#include "position/pier_side.h"
#include "position/sidereal.h"

namespace zelt::position {

double ElapsedSkyRotation(double calibrationUtc, double updateUtc) {
  // The dates are in days, so half a day after the calibration gives 0.5 x kSiderealRate radians.
  // An update dated before the calibration gives a negative rotation.
  return (updateUtc - calibrationUtc) * kSiderealRate;
}

double BeginUpdate(PositionRecord& record, double countersUtc) {
  // The time is set before the rotation is taken, so the rotation is measured up to this reading's
  // Alpha count.
  record.UpdateTime = countersUtc;
  return ElapsedSkyRotation(record.CalibrationTime, record.UpdateTime);
}

PositionFix LocatePosition(const PositionRecord& record, double elapsed, int32_t rawAlpha,
                           int32_t rawDelta, const SpeedRecord& speeds, bool germanMount) {
  PositionFix fix;
  fix.alphaTemp = CounterAngle(rawAlpha, speeds.Resol_AD);
  // In both branches the calibration angle comes back when nothing has moved. If the counter angle
  // equals AlphaCodeurInit and elapsed is 0, the terms cancel to AlphaInit.
  const double turned = speeds.DIR_AD
                            ? record.AlphaInit - fix.alphaTemp + record.AlphaCodeurInit + elapsed
                            : record.AlphaInit + fix.alphaTemp - record.AlphaCodeurInit + elapsed;
  // Frac keeps the sign, so a negative sum stays negative here. ResolvePierSide's NormalizeAngle
  // then brings it into [0, 2 pi).
  double alpha = Frac(turned / kTwoPi) * kTwoPi;
  while (alpha >= kTwoPi) alpha -= kTwoPi;
  fix.deltaTemp = CounterAngle(rawDelta, speeds.Resol_DEC);

  // Floating point does not trap here: a zero resolution or a corrupt reference shows as a
  // result that is not finite, reported with every operand.
  if (!std::isfinite(alpha) || !std::isfinite(fix.deltaTemp) ||
      !std::isfinite(record.DeltaInit - record.DeltaCodeurInit)) {
    Raise(Format(
        "Erreur de calcul : L_AlphaRaw=%d, SpeedIntZELT.Resol_AD=%d, AlphaTemp=%1.5f, "
        "L_AlphaInit=%1.5f, L_AlphaCodeurInit=%1.5f, delta_time=%1.5f, L_Alpha=%1.5f, "
        "L_DeltaRaw=%d, SpeedIntZELT.Resol_DEC=%d, DeltaTemp=%1.5f, Exception=%s",
        rawAlpha, speeds.Resol_AD, fix.alphaTemp, record.AlphaInit, record.AlphaCodeurInit, elapsed,
        alpha, rawDelta, speeds.Resol_DEC, fix.deltaTemp, "Invalid floating point operation"));
  }
  fix.logLines.push_back(Format("AlphaTemp=%1.6f DeltaTemp=%1.6f", fix.alphaTemp, fix.deltaTemp));

  double delta = 0;
  // The operands are built once and logged by whichever branch runs, so the log shows the inputs
  // of the declination.
  const std::string operands = ShortestText(record.DeltaInit) + " " + ShortestText(fix.deltaTemp) +
                               " " + ShortestText(record.DeltaCodeurInit);
  if (speeds.DIR_DEC) {
    // As for Alpha, a counter angle equal to DeltaCodeurInit gives back DeltaInit.
    delta = fix.deltaTemp + record.DeltaInit - record.DeltaCodeurInit;
    fix.logLines.push_back("GDelta1 " + operands);
  } else {
    delta = record.DeltaInit - fix.deltaTemp + record.DeltaCodeurInit;
    fix.logLines.push_back("GDelta2 " + operands);
  }
  // The mechanical declination must be in [0, 2 pi) for ResolvePierSide. For example, -0.1 becomes
  // about 6.183, which is at least 3 pi/2 and so is read back as -0.1.
  delta = Frac(delta / kTwoPi) * kTwoPi;
  NormalizeAngle(delta);

  const PierSide side = ResolvePierSide(alpha, delta, germanMount);
  // This line is logged only on a German mount whose declination was not beyond the pole, that is,
  // with the tube east.
  if (germanMount && !side.flipped) fix.logLines.push_back("Met à est");
  fix.alpha = side.alpha;
  fix.delta = side.delta;
  fix.tubeWest = side.tubeWest;
  return fix;
}

void StoreUpdate(PositionRecord& record, const PositionFix& fix, int32_t rawAlpha,
                 int32_t rawDelta) {
  // Prev counters take this reading, so the next jump check compares with it. A tolerated jump
  // never reaches here and keeps the older counters.
  record.Delta = fix.delta;
  record.Alpha = fix.alpha;
  record.RawAlpha = rawAlpha;
  record.RawDelta = rawDelta;
  record.UpdatedAlpha = fix.alpha;
  record.UpdatedDelta = fix.delta;
  record.PrevRawAlpha = rawAlpha;
  record.PrevRawDelta = rawDelta;
}

}  // namespace zelt::position
