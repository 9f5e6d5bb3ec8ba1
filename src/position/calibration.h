// Calibration: ties a known sky position to the current step counters. The references it
// computes are what the periodic update converts every later counter reading with
// (position/counter_position.h). Pure functions, any thread; the caller holds PositionLock
// while it applies the result to the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings_records.h"
#include "position/position_record.h"

namespace zelt::position {

// The angle of a step counter within one turn of its axis: Frac(raw / resolution) x 2 pi,
// radians in (-2 pi, 2 pi); negative counters give negative angles. `resolution` is in
// microsteps per turn.
double CounterAngle(int32_t raw, int32_t resolution);

// A sky position a calibration can take: both values finite, the declination within +-pi/2.
bool CalibrationPositionValid(double alpha, double delta);

struct CalibrationReferences {
  double AlphaInit = 0;        // mechanical right ascension, [0, 2 pi)
  double DeltaInit = 0;        // mechanical declination, [0, 2 pi)
  double AlphaCodeurInit = 0;  // counter angles at the calibration
  double DeltaCodeurInit = 0;
  double reportedAlpha = 0;  // the sky position reported until the next update:
  double reportedDelta = 0;  //   right ascension in [0, 2 pi), declination as given
  // "Calibrate1 <alpha> <delta>" (mechanical angles), "Calibrate2 <AlphaCodeurInit>
  // <DeltaCodeurInit>", "Calibrate3 <AlphaInit> <DeltaInit>", for place "Calibrate".
  std::vector<std::string> logLines;
};

// The references for the sky position (`alpha` right ascension, `delta` declination, radians)
// at the counters `rawAlpha`, `rawDelta`. `tubeWestOnGermanMount` (a German mount with the tube
// on the west side of the pier) turns the mechanical angles over the pole: declination
// pi - delta, right ascension alpha + pi. A negative mechanical declination is kept as
// delta + 2 pi. The reported position is the sky position itself, whatever the side.
CalibrationReferences ComputeCalibration(double alpha, double delta, bool tubeWestOnGermanMount,
                                         int32_t rawAlpha, int32_t rawDelta,
                                         const SpeedRecord& speeds);

// Writes the references into the record (caller holds PositionLock): the previous raw counters
// become `rawAlpha`, `rawDelta`, the reported position the calibrated one, and both
// CalibrationTime and UpdateTime `countersUtc`, the universal time the Alpha counter was read.
void ApplyCalibration(PositionRecord& record, const CalibrationReferences& references,
                      int32_t rawAlpha, int32_t rawDelta, double countersUtc);

}  // namespace zelt::position
