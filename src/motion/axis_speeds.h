// The host's speed questions: an axis speed for a speed index, as a whole multiple of the
// sidereal rate. Pure.
#pragma once

#include <cstdint>

#include "config/settings_records.h"

namespace zelt::motion {

// Seconds of one sidereal turn: a rate of r microsteps per second on an axis of resolution R
// microsteps per turn is r x kSiderealTurnSeconds / R times the sidereal rate.
inline constexpr double kSiderealTurnSeconds = 86164.101;

// Speed index 0, 1, 2: Round(v x kSiderealTurnSeconds / resolution) for the fast pointing, slow
// pointing and correction rate v; 3: 1; any other index gives `unchanged`. A result of 0
// becomes 1. Raises the range error when the multiple does not fit 32 bits (a resolution of 0
// included).
int32_t AlphaSpeedMultiple(const SpeedRecord& speeds, uint8_t speed, int32_t unchanged);
// The same for Delta; an error is raised again as "Erreur GetSpeedDelta -> " + its message.
int32_t DeltaSpeedMultiple(const SpeedRecord& speeds, uint8_t speed, int32_t unchanged);

}  // namespace zelt::motion
