// Sky positions as a user reads them: right ascension and hour angle in hours, minutes and
// seconds, declination in degrees, arc minutes and arc seconds. Angles are radians. Pure
// functions, any thread.
#pragma once

#include <string>

namespace zelt::harness {

// "05h 12m 03.21s": whole hundredths of a second of time, so that 59.999 s shows as the next
// minute; brought into [0, 24 h).
std::string RightAscensionText(double radians);

// "-01h 30m 00s": whole seconds of time, signed, not wrapped.
std::string HourAngleText(double radians);

// "+20° 00′ 00.0″": whole tenths of an arc second.
std::string DeclinationText(double radians);

// Great-circle distance between two sky positions, in arc seconds.
double ArcsecondsBetween(double ra0, double dec0, double ra1, double dec1);

}  // namespace zelt::harness
