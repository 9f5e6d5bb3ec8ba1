/*
 * Decides whether a new counter reading jumped, keeping in JumpState across calls the rejected
 * reading that a later one may confirm. A difference is tested against a tenth of each axis's
 * turn. A confirming reading must lie within MaxTravel of the rejected counters. Both acceptance
 * paths clear the state.
 */
#include "position/jump_check.h"

#include <cmath>
#include <cstdlib>

#include "common/format.h"

namespace zelt::position {
namespace {

// The count is tested before it goes up, so counts 0 to 5 are tolerated (six rejections) and the
// seventh is fatal.
constexpr uint16_t kToleratedJumps = 6;
// The margin of MaxTravel: a tenth more, and a few steps for a poll taken at once.
constexpr double kTravelMargin = 1.1;
// The fixed steps also cover a non-positive time. For example, a negative `seconds` is clamped to
// 0 and leaves 16 steps.
constexpr double kTravelSteps = 16;

bool TooFar(int64_t difference, int32_t resolution) {
  // With 1,000,000 microsteps per turn the limit is 100,000, so a difference of exactly 100,000
  // passes.
  return static_cast<double>(std::llabs(difference)) > static_cast<double>(resolution) / 10.0;
}

bool Within(int32_t a, int32_t b, double travel) {
  return static_cast<double>(std::llabs(static_cast<int64_t>(a) - b)) <= travel;
}

}  // namespace

double MaxTravel(double fastestRate, double seconds) {
  // For example, 1000 microsteps/s over 2 s gives 1000 x 2 x 1.1 + 16 = 2216 microsteps.
  return std::fabs(fastestRate) * std::fmax(seconds, 0.0) * kTravelMargin + kTravelSteps;
}

JumpCheck CheckCounterJump(JumpState& state, int32_t prevRawAlpha, int32_t rawAlpha,
                           int32_t prevRawDelta, int32_t rawDelta, int32_t resolAlpha,
                           int32_t resolDelta, const JumpTravel& travel) {
  JumpCheck check;
  const int64_t dA = static_cast<int64_t>(rawAlpha) - prevRawAlpha;
  const int64_t dD = static_cast<int64_t>(rawDelta) - prevRawDelta;
  check.logLines.push_back(Format("Difference previous -> %1.1f , %1.1f", static_cast<double>(dA),
                                  static_cast<double>(dD)));
  if (!TooFar(dA, resolAlpha) && !TooFar(dD, resolDelta)) {
    state = {};
    check.logLines.push_back("différence OK");
    return check;
  }
  // The confirmation compares with the rejected counters kept in `state`, not with the previous
  // accepted ones.
  if (state.pending && Within(rawAlpha, state.rawAlpha, travel.alpha) &&
      Within(rawDelta, state.rawDelta, travel.delta)) {
    state = {};
    check.logLines.push_back("différence confirmée, déplacement réel des axes");
    return check;
  }
  // The count logged is the one before this rejection is added.
  check.logLines.push_back(Format("différence trop forte (%d) !", state.count));
  // The rejected counters are kept even when the verdict is fatal.
  state.pending = true;
  state.rawAlpha = rawAlpha;
  state.rawDelta = rawDelta;
  if (state.count >= kToleratedJumps) {
    check.verdict = JumpVerdict::Fatal;
    check.errorText = Format(
        "Erreur critique de lecture des codeurs ZELT32, la différence entre 5 lectures "
        "consécutives est trop importante :  RAi=%d,RAf=%d <-> DECi=%d,DECf=%d",
        prevRawAlpha, rawAlpha, prevRawDelta, rawDelta);
    return check;
  }
  ++state.count;
  check.verdict = JumpVerdict::Tolerated;
  return check;
}

}  // namespace zelt::position
