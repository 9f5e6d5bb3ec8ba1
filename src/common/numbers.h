// Number conventions shared by every formula of the driver.
//   Frac keeps the sign of its argument: Frac(-1.25) == -0.25.
//   Int truncates towards zero.
//   Round rounds half to even; a result that does not fit the target type raises the
//   range error ("Range check error").
#pragma once

#include <cstdint>

namespace zelt {

double Frac(double x);
double Int(double x);

// Round half to even into a signed 64-bit value; raises the range error when |x| does not fit.
int64_t Round(double x);

// Round half to even into a signed 32-bit value; raises the range error when it does not fit.
int32_t RoundToInt32(double x);

// Checked narrowing of an integer; raises the range error when `value` is outside [lo, hi].
int64_t CheckRange(int64_t value, int64_t lo, int64_t hi);

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

}  // namespace zelt
