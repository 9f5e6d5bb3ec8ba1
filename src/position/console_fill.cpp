/*
 * Splits an hour angle into hours, minutes and seconds, and copies one position update's values
 * into the diagnostics console.
 */
#include "position/console_fill.h"

#include <cmath>

#include "common/numbers.h"

namespace zelt::position {

HourAngleSplit SplitHourAngle(long double hourAngle) {
  // For example, 1 rad gives hh = 3.8197: hours 3, rest 49.18 minutes, so minutes 49 and seconds
  // about 11.
  const double hh = static_cast<double>(hourAngle * 12.0L / kPi);
  HourAngleSplit split;
  split.hours = Int(hh);
  const double rest = (std::fabs(hh) - std::fabs(split.hours)) * 60;
  split.minutes = Int(rest);
  split.seconds = Frac(rest) * 60;
  return split;
}

void FillConsoleAfterUpdate(diag::InfosConsoleVar& console, const UpdateConsoleValues& values) {
  console.previousSampleTime = values.updateTime;
  console.alphaCounter = values.rawAlpha;
  console.deltaCounter = values.rawDelta;
  console.hourAngleMinutes = values.hourAngle.minutes;
  console.hourAngleHours = values.hourAngle.hours;
  console.hourAngleSeconds = values.hourAngle.seconds;
  console.pecPosition = values.pecPosition;
  console.pecIndexCopy = values.pecIndex;
}

}  // namespace zelt::position
