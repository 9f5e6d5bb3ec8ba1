/*
 * Formats radian angles as clock-style text. Each angle is rounded once to the smallest shown unit
 * and that integer is split into fields, so 59.999 s carries into the next minute instead of
 * showing 60. ArcsecondsBetween gives the great-circle separation of two positions.
 */
#include "sky_text.h"

#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "common/numbers.h"

namespace zelt::harness {

std::string RightAscensionText(double radians) {
  const long long day = 24LL * 3600 * 100;
  // Hundredths of a second of time, reduced modulo one day; % keeps a negative sign, so a day is
  // added: -1 h gives -360000, then 8280000, which is 23h.
  long long t = std::llround(radians * 12 / kPi * 3600 * 100) % day;
  if (t < 0) t += day;
  return Format("%02dh %02dm %02d.%02ds", static_cast<int>(t / 360000),
                static_cast<int>(t / 6000 % 60), static_cast<int>(t / 100 % 60),
                static_cast<int>(t % 100));
}

std::string HourAngleText(double radians) {
  // The magnitude is rounded and the sign is added afterwards, so a value that rounds to zero
  // shows "+00h 00m 00s", not a negative zero.
  const long long t = std::llround(std::fabs(radians) * 12 / kPi * 3600);
  return Format("%s%02dh %02dm %02ds", radians < 0 && t != 0 ? "-" : "+",
                static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60),
                static_cast<int>(t % 60));
}

std::string DeclinationText(double radians) {
  const long long t = std::llround(std::fabs(radians) * 180 / kPi * 3600 * 10);
  return Format("%s%02d° %02d′ %02d.%d″", radians < 0 && t != 0 ? "-" : "+",
                static_cast<int>(t / 36000), static_cast<int>(t / 600 % 60),
                static_cast<int>(t / 10 % 60), static_cast<int>(t % 10));
}

double ArcsecondsBetween(double ra0, double dec0, double ra1, double dec1) {
  // The haversine form keeps its precision for the sub-arc-second distances of a GoTo.
  const double a = std::sin((dec1 - dec0) / 2);
  const double b = std::sin((ra1 - ra0) / 2);
  const double h = a * a + std::cos(dec0) * std::cos(dec1) * b * b;
  // Clamping keeps h in [0, 1] against rounding error, so sqrt and asin stay defined.
  return 2 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) * 180 / kPi * 3600;
}

}  // namespace zelt::harness
