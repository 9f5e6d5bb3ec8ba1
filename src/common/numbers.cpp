#include "common/numbers.h"

#include <cmath>

#include "common/error.h"

// A 32-bit x86 build computes in SSE2 as the 64-bit one does: the x87 unit's 80-bit
// intermediates would round rates, step counts and sidereal time differently.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit x86 builds need -msse2 -mfpmath=sse"
#endif

namespace zelt {

double Frac(double x) {
  return x - std::trunc(x);
}

double Int(double x) {
  return std::trunc(x);
}

int64_t Round(double x) {
  // 2^63 is exactly representable; anything at or beyond it (or NaN) does not fit.
  if (!(x > -9223372036854775808.5 && x < 9223372036854775807.5)) RaiseRangeError();
  const double r = std::nearbyint(x);  // default rounding mode: half to even
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) RaiseRangeError();
  return static_cast<int64_t>(r);
}

int32_t RoundToInt32(double x) {
  return static_cast<int32_t>(CheckRange(Round(x), INT32_MIN, INT32_MAX));
}

int64_t CheckRange(int64_t value, int64_t lo, int64_t hi) {
  if (value < lo || value > hi) RaiseRangeError();
  return value;
}

}  // namespace zelt
