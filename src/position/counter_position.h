// The periodic update's conversion of the two step counters into the reported sky position,
// from the calibration references and the sky rotation since the calibration. Pure functions,
// any thread; the caller copies the record under PositionLock and stores the result under it.
//
// Direction flags: the Alpha counter angle is added to the calibrated right ascension when
// `DIR_AD` is false and subtracted when it is true; the Delta counter angle is subtracted from
// the calibrated declination when `DIR_DEC` is false and added when it is true. The two flags
// thus act in opposite senses for the same counting direction, as the controller's memory and
// the settings define them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings_records.h"
#include "position/position_record.h"

namespace zelt::position {

// Radians the sky turned between two universal dates: (updateUtc - calibrationUtc) x the
// sidereal rate.
double ElapsedSkyRotation(double calibrationUtc, double updateUtc);

// Opens an update (caller holds PositionLock): UpdateTime := `countersUtc`, the universal time
// the Alpha counter was read. Returns the sky rotation since the calibration, radians.
double BeginUpdate(PositionRecord& record, double countersUtc);

struct PositionFix {
  double alphaTemp = 0;   // Alpha counter angle, radians
  double deltaTemp = 0;   // Delta counter angle, radians
  double alpha = 0;       // reported right ascension, [0, 2 pi)
  double delta = 0;       // reported declination, [-pi/2, pi/2]
  bool tubeWest = false;  // pier side (false on every mount but a German one with the tube west)
  // For place "RetrieveDataAlphaDelta_Internal": "AlphaTemp=… DeltaTemp=…", then "GDelta1 …"
  // (DIR_DEC set) or "GDelta2 …", then "Met à est" on a German mount with the tube east.
  std::vector<std::string> logLines;
};

// The sky position of the counters `rawAlpha`, `rawDelta` for the references in `record` and
// `elapsed` radians of sky rotation. A result that is not a finite number (a zero resolution,
// corrupt references) raises the "Erreur de calcul : …" text with every operand.
PositionFix LocatePosition(const PositionRecord& record, double elapsed, int32_t rawAlpha,
                           int32_t rawDelta, const SpeedRecord& speeds, bool germanMount);

// Closes an update (caller holds PositionLock): the reported, updated, raw and previous raw
// values take this reading.
void StoreUpdate(PositionRecord& record, const PositionFix& fix, int32_t rawAlpha,
                 int32_t rawDelta);

}  // namespace zelt::position
