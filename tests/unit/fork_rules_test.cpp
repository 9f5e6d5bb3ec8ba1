#include "pointing/fork_rules.h"

#include <gtest/gtest.h>

#include "common/numbers.h"
#include "position/sidereal.h"

namespace zelt::pointing {
namespace {

constexpr double kDeg = kPi / 180;
constexpr double kSidereal = 3.0;  // ra = 3.0 - H

ForkSlewInput Slew(bool passageInterdit, double h0, double h1) {
  ForkSlewInput in;
  in.passageInterdit = passageInterdit;
  in.currentRa = kSidereal - h0;
  in.currentDec = 0.4;
  in.targetRa = kSidereal - h1;
  in.targetDec = 0.1;
  in.currentHourAngle = h0;
  in.targetHourAngle = h1;
  in.now = 46000.5;
  return in;
}

TEST(ForkRules, AlphaMoveByRule) {
  const struct {
    bool passageInterdit;
    double h0, h1;
    double alphaMove;
    double raTurns;  // turns added to the host's target right ascension
  } cases[] = {
      {true, 170 * kDeg, -170 * kDeg, -340 * kDeg, 0},  // never across the lower meridian
      {false, 170 * kDeg, -170 * kDeg, 20 * kDeg, 0},   // the short way
      {true, -170 * kDeg, 170 * kDeg, 340 * kDeg, 0},
      {false, -170 * kDeg, 170 * kDeg, -20 * kDeg, 1},  // the short way, ra one turn up
      {false, 10 * kDeg, 40 * kDeg, 30 * kDeg, 0},
      {true, 10 * kDeg, 40 * kDeg, 30 * kDeg, 0},
  };
  for (const auto& c : cases) {
    const ForkSlewInput in = Slew(c.passageInterdit, c.h0, c.h1);
    const ForkPlan plan = PlanForkSlew(in);
    EXPECT_NEAR(plan.alphaMove, c.alphaMove, 1e-12) << c.h0 << " " << c.h1;
    EXPECT_NEAR(plan.targetRa, in.targetRa + c.raTurns * kTwoPi, 1e-12);
    EXPECT_NEAR(plan.deltaMove, 0.1 - 0.4, 1e-15);
    EXPECT_NEAR(plan.deltaAngle, 0.1 - kPi / 2, 1e-15);
    EXPECT_EQ(plan.hourAngle.has_value(), c.passageInterdit);
  }
}

TEST(ForkRules, HourAngleExtrapolatedOnlyOnTheLastTarget) {
  // After a slew to H = 170 degrees the mount tracks on past the lower meridian: the way to
  // a target at -170 degrees goes back, not on across H = 180.
  ForkSlewInput in = Slew(true, 170 * kDeg, -170 * kDeg);
  const double elapsed = 0.02;  // days since that slew
  in.lastSlew = LastSlew{in.currentRa, in.currentDec, 170 * kDeg, in.now - elapsed};
  in.currentHourAngle = 170 * kDeg + elapsed * position::kSiderealRate - kTwoPi;  // wrapped

  const double extrapolated = 170 * kDeg + elapsed * position::kSiderealRate;
  ForkPlan plan = PlanForkSlew(in);
  ASSERT_TRUE(plan.hourAngle);
  // 1e-9: the clock dates near 46000 days keep about 1e-11 day of the elapsed time.
  EXPECT_NEAR(*plan.hourAngle, extrapolated, 1e-9);
  EXPECT_NEAR(plan.alphaMove, -170 * kDeg - extrapolated, 1e-9);

  // Moved since (the position no longer equals that target exactly): the current hour angle.
  ForkSlewInput moved = in;
  moved.currentDec = in.lastSlew->dec + 1e-12;
  plan = PlanForkSlew(moved);
  EXPECT_NEAR(*plan.hourAngle, in.currentHourAngle, 1e-15);

  // No slew yet: nothing to extrapolate from, even at the default position (0, 0).
  ForkSlewInput first = Slew(true, 0.5, 0.2);
  first.currentRa = 0;
  first.currentDec = 0;
  plan = PlanForkSlew(first);
  EXPECT_NEAR(*plan.hourAngle, 0.5, 1e-15);
}

}  // namespace
}  // namespace zelt::pointing
