// The library's own periodic error correction: the host's harmonic tables and the relative rate
// correction S of one periodic update. Pure functions on a copy of the tables; the caller holds
// PecLock while it reads or writes the driver's tables (PecTables in config/settings_records.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/settings_records.h"

namespace zelt::motion {

// Units of the controller's worm phase counter PecIndex in one worm turn.
inline constexpr int32_t kWormTurnUnits = 25600;
// Harmonics the update uses: table slots 1..4.
inline constexpr int kPecHarmonics = 4;

// An open array as the host passes it: the first element and the index of the last one (count
// minus one; -1 for an empty array). Raises a DriverError for a null pointer with elements or an
// index below -1.
std::span<const double> OpenArray(const double* first, int32_t highIndex);

// StartPecSpeedEngineDevice_DLL's tables: slot i (1..n) takes element i - 1 of each array, with
// n the number of periods; slots n + 1 .. 20 are cleared so that no harmonic of an earlier table
// stays in the correction. Checked before anything is written (the tables are unchanged on error):
//   more than 20 periods:  "PEC : <n> périodes, 20 au plus"
//   fewer phases or amplitudes than periods:
//                          "PEC : <n> périodes pour <p> phases et <a> amplitudes"
void LoadPecTables(PecTables& tables, std::span<const double> periods,
                   std::span<const double> phases, std::span<const double> amplitudes);

// One update's correction, arc seconds of sidereal motion:
//   P = Frac(pecIndex / 25600) x period[1]                      (worm position)
//   D = intervalMs x 15.041 / 1000                              (sky motion in one interval)
//   term_i = 2 pi A_i / T_i x sin(2 pi / T_i x (i x (P + phase_i) + D)), 0 when T_i is 0
//   S = term_1 + ... + term_4; the rate becomes rate x (1 - S).
// `lines` are the log lines of the computation: "Periode=<T_i>" for i = 1..4.
struct PecCorrection {
  double position = 0;  // P
  double sum = 0;       // S
  std::vector<std::string> lines;
};
PecCorrection ComputePecCorrection(const PecTables& tables, int32_t pecIndex, int32_t intervalMs);

}  // namespace zelt::motion
