// The console's position values (diag/console_values.h) as the periodic update leaves them.
// Pure functions, any thread; the caller holds ConsoleLock (and PecLock inside it to read
// PecIndex).
#pragma once

#include <cstdint>

#include "diag/console_values.h"

namespace zelt::position {

// An hour angle split for display. `hours` is truncated towards zero and keeps the sign, also
// as -0.0 for hour angles between -1 h and 0 (so the console can tell east from west with
// signbit); minutes and seconds are of the magnitude.
struct HourAngleSplit {
  double hours = 0;
  double minutes = 0;  // whole minutes, 0..59
  double seconds = 0;  // [0, 60)
};

// `hourAngle` in radians, (-pi, pi].
HourAngleSplit SplitHourAngle(long double hourAngle);

struct UpdateConsoleValues {
  double updateTime = 0;  // the update's date (becomes the previous sample time)
  int32_t rawAlpha = 0;   // counters of this update
  int32_t rawDelta = 0;
  HourAngleSplit hourAngle;  // of the reported right ascension at the update's date
  double pecPosition = 0;    // worm position of the rate correction, 0 when it did not run
  int32_t pecIndex = 0;      // PecIndex at the end of the update
};

// The update's last step: previous sample time, counters, hour angle, PEC position and the
// PecIndex copy. The tracking-state fields are written by the tracking-state decoding.
void FillConsoleAfterUpdate(diag::InfosConsoleVar& console, const UpdateConsoleValues& values);

}  // namespace zelt::position
