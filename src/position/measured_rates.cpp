/*
 * Turns the counter change between two updates into steps per second for the console, keeping the
 * counters in `console` as the next call's starting point.
 */
#include "position/measured_rates.h"

#include "common/numbers.h"

namespace zelt::position {

std::optional<std::string> UpdateMeasuredRates(diag::InfosConsoleVar& console, int32_t rawAlpha,
                                               int32_t rawDelta, double updateTime) {
  // Frac drops whole days, so a gap of 1/86400 day gives dt = 1 s. A gap of exactly one day also
  // gives 0.
  const double dt = Frac(updateTime - console.previousSampleTime) * 24 * 3600;
  if (dt == 0) {
    return std::string(
        "Avertissement (non fatal), problème de calcul lignes  : 928 à 937 -> Division by zero");
  }
  // For example, 150 steps over 1.5 s gives 100 steps per second.
  console.measuredAlphaRate = (rawAlpha - console.previousAlpha) / dt;
  console.previousAlpha = rawAlpha;
  console.measuredDeltaRate = (rawDelta - console.previousDelta) / dt;
  console.previousDelta = rawDelta;
  return std::nullopt;
}

}  // namespace zelt::position
