/*
 * Turns the host's open arrays into spans, loads them into 1-based harmonic slots, and sums four
 * sine terms into one update's relative rate correction; loading checks sizes before writing.
 */
#include "motion/pec_correction.h"

#include <cmath>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"

namespace zelt::motion {
namespace {
constexpr double kSiderealArcsecPerSecond = 15.041;
}

std::span<const double> OpenArray(const double* first, int32_t highIndex) {
  if (highIndex < -1) Raise(Format("PEC : indice de tableau %d invalide", highIndex));
  // A highIndex of -1 gives a count of 0, so an empty array may come with a null pointer.
  const size_t count = static_cast<size_t>(highIndex + 1);
  if (count > 0 && first == nullptr) Raise("PEC : tableau absent");
  return {first, count};
}

void LoadPecTables(PecTables& tables, std::span<const double> periods,
                   std::span<const double> phases, std::span<const double> amplitudes) {
  const size_t n = periods.size();
  if (n > PecTables::kSlots) Raise(Format("PEC : %d périodes, 20 au plus", n));
  if (phases.size() < n || amplitudes.size() < n)
    Raise(Format("PEC : %d périodes pour %d phases et %d amplitudes", n, phases.size(),
                 amplitudes.size()));
  PecTables loaded;  // all zero: the slots past n hold no harmonic
  for (size_t i = 0; i < n; ++i) {
    // Slot 0 stays unused; harmonic i sits at index i.
    loaded.period[i + 1] = periods[i];
    loaded.phase[i + 1] = phases[i];
    loaded.amplitude[i + 1] = amplitudes[i];
  }
  tables = loaded;
}

PecCorrection ComputePecCorrection(const PecTables& tables, int32_t pecIndex, int32_t intervalMs) {
  PecCorrection c;
  // Worm phase as a fraction of a turn, scaled by the first harmonic's period: a pecIndex of 6400
  // gives period[1] / 4.
  c.position = Frac(static_cast<double>(pecIndex) / kWormTurnUnits) * tables.period[1];
  const double interval = intervalMs * kSiderealArcsecPerSecond / 1000;
  for (int i = 1; i <= kPecHarmonics; ++i) {
    const double period = tables.period[i];
    c.lines.push_back("Periode=" + ShortestText(period));
    // The log line is kept even for an empty slot; only the term is skipped, which avoids dividing
    // by a zero period.
    if (period == 0) continue;
    const double amplitude = tables.amplitude[i], phase = tables.phase[i];
    c.sum += (kTwoPi * amplitude / period) *
             std::sin((kTwoPi / period) * (i * (c.position + phase) + interval));
  }
  return c;
}

}  // namespace zelt::motion
