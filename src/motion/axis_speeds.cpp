/*
 * Turns an axis's configured fast pointing, slow pointing or correction rate into a whole multiple
 * of the sidereal rate for a host speed index. The Alpha and Delta entry points each pick their
 * own axis's fields from the speed record and share one conversion.
 */
#include "motion/axis_speeds.h"

#include <exception>

#include "common/error.h"
#include "common/numbers.h"

namespace zelt::motion {
namespace {

struct AxisRates {
  double fastPointing;
  double slowPointing;
  double correction;
  int32_t resolution;
};

int32_t SiderealMultiple(const AxisRates& rates, uint8_t speed, int32_t value) {
  const double* rate = nullptr;
  switch (speed) {
    case 0:
      rate = &rates.fastPointing;
      break;
    case 1:
      rate = &rates.slowPointing;
      break;
    case 2:
      rate = &rates.correction;
      break;
    case 3:
      value = 1;
      break;
    default:
      break;
  }
  // Only indexes 0 to 2 set `rate`; index 3 and unknown indexes skip the rounding. Example: rate
  // 100, resolution 8616410 gives 100 x 86164.101 / 8616410, about 1.0000000, so 1.
  if (rate != nullptr) value = RoundToInt32(*rate * kSiderealTurnSeconds / rates.resolution);
  // The host is never told a speed of 0.
  return value == 0 ? 1 : value;
}

}  // namespace

int32_t AlphaSpeedMultiple(const SpeedRecord& s, uint8_t speed, int32_t unchanged) {
  return SiderealMultiple({s.V_Point_R_AD, s.V_Point_L_AD, s.V_Corr_P_AD, s.Resol_AD}, speed,
                          unchanged);
}

int32_t DeltaSpeedMultiple(const SpeedRecord& s, uint8_t speed, int32_t unchanged) {
  try {
    return SiderealMultiple({s.V_Point_R_DEC, s.V_Point_L_DEC, s.V_Corr_P_DEC, s.Resol_DEC}, speed,
                            unchanged);
  } catch (...) {
    Raise("Erreur GetSpeedDelta -> " + MessageOf(std::current_exception()));
  }
}

}  // namespace zelt::motion
