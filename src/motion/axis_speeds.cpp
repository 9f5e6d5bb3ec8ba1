#include "motion/axis_speeds.h"

#include <exception>

#include "common/error.h"
#include "common/numbers.h"
#include "host/driver_state.h"
#include "host/out_argument.h"

namespace zelt::motion {
namespace {

struct AxisRates {
  double fastPointing;
  double slowPointing;
  double correction;
  int32_t resolution;
};

void SiderealMultiple(const AxisRates& rates, uint8_t speed, int32_t& value) {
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
  if (rate != nullptr) value = RoundToInt32(*rate * kSiderealTurnSeconds / rates.resolution);
  // The host is never told a speed of 0.
  if (value == 0) value = 1;
}

}  // namespace

bool GetSpeedAlpha(DriverState& state, uint8_t speed, int32_t* value) {
  int32_t& out = host::OutArgument(value);
  const SpeedRecord& s = state.settings.SpeedIntZELT;
  SiderealMultiple({s.V_Point_R_AD, s.V_Point_L_AD, s.V_Corr_P_AD, s.Resol_AD}, speed, out);
  return true;
}

bool GetSpeedDelta(DriverState& state, uint8_t speed, int32_t* value) {
  try {
    int32_t& out = host::OutArgument(value);
    const SpeedRecord& s = state.settings.SpeedIntZELT;
    SiderealMultiple({s.V_Point_R_DEC, s.V_Point_L_DEC, s.V_Corr_P_DEC, s.Resol_DEC}, speed, out);
  } catch (...) {
    Raise("Erreur GetSpeedDelta -> " + MessageOf(std::current_exception()));
  }
  return true;
}

}  // namespace zelt::motion
