#include "pointing/fork_rules.h"

#include "common/numbers.h"
#include "position/sidereal.h"

namespace zelt::pointing {

// Plans a fork-mount slew. With passageInterdit, the Alpha move is the difference of hour angles;
// otherwise it takes the shorter way round in right ascension, lifting the target by one turn when
// that way crosses zero downwards.
ForkPlan PlanForkSlew(const ForkSlewInput& in) {
  ForkPlan plan;
  plan.deltaAngle = in.targetDec - kPi / 2;
  plan.deltaMove = in.targetDec - in.currentDec;
  plan.targetRa = in.targetRa;

  if (in.passageInterdit) {
    const bool stillOnLastTarget =
        in.lastSlew && in.currentRa == in.lastSlew->ra && in.currentDec == in.lastSlew->dec;
    const double hourAngle =
        stillOnLastTarget
            ? (in.now - in.lastSlew->time) * position::kSiderealRate + in.lastSlew->hourAngle
            : in.currentHourAngle;
    plan.hourAngle = hourAngle;
    plan.alphaMove = in.targetHourAngle - hourAngle;
    return plan;
  }

  // Example: current 0.5, target 6.0 gives 0.5 + 2π - 6.0 ≈ 0.783.
  if (in.targetRa - kPi > in.currentRa) {
    plan.alphaMove = in.currentRa + kTwoPi - in.targetRa;
  } else if (in.currentRa - kPi > in.targetRa) {
    plan.targetRa = in.targetRa + kTwoPi;
    plan.alphaMove = in.currentRa - plan.targetRa;
  } else {
    plan.alphaMove = in.currentRa - in.targetRa;
  }
  return plan;
}

}  // namespace zelt::pointing
