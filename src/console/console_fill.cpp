#include "console/console_fill.h"

#include <cmath>

#include "common/numbers.h"

namespace zelt::position {

HourAngleSplit SplitHourAngle(long double hourAngle) {
  const double hh = static_cast<double>(hourAngle * 12.0L / kPi);
  // Split whole hundredths of a second (the console's precision): 12.5 h in radians comes back
  // as 12.4999999999998 h, which truncation alone would show as 12:29:60.00.
  const double total = static_cast<double>(Round(std::fabs(hh) * 360000)) / 100;
  HourAngleSplit split;
  const double hours = Int(total / 3600);
  split.minutes = Int((total - hours * 3600) / 60);
  split.seconds = total - hours * 3600 - split.minutes * 60;
  split.hours = std::copysign(hours, hh);  // -0 east of the meridian within the first hour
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
