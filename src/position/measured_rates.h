// The axes' actual rates, measured from the counters of two consecutive updates, for the
// console. Pure function, any thread; the caller holds ConsoleLock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diag/console_values.h"

namespace zelt::position {

// dt = Frac(updateTime - previousSampleTime) x 86400 seconds (dates in days; the fraction
// keeps the sign). Sets the measured rates (counter steps per second) and the previous
// counters of `console`. When dt is 0 nothing changes and the result is the non-fatal warning
// "Avertissement (non fatal), problème de calcul lignes  : 928 à 937 -> Division by zero",
// to be logged while the update goes on. The previous sample time itself is the caller's to
// set at the end of the update.
std::optional<std::string> UpdateMeasuredRates(diag::InfosConsoleVar& console, int32_t rawAlpha,
                                               int32_t rawDelta, double updateTime);

}  // namespace zelt::position
