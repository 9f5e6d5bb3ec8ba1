#include "pointing/slew_order.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "common/numbers.h"
#include "pointing/slew_sequence.h"

namespace zelt::pointing {
namespace {

// The zone limits of the northern site built by Order() (critical hour angles ±0.3, critical
// declinations 0.8): hE = hE0 − π/2, hW = hW0 + π/2, DE = dE − π/2, DW = π/2 − dW.
constexpr double kHE = -0.3 - kPi / 2;
constexpr double kHW = 0.3 + kPi / 2;
constexpr double kDE = 0.8 - kPi / 2;
constexpr double kDW = kPi / 2 - 0.8;

GermanOrderInput Order(double latitude, double r, double a0, double d0, double a1, double d1,
                       bool tubeWest) {
  GermanOrderInput in;
  const double sigma = latitude < 0 ? -1 : 1;
  in.geometry.Angle_horaire_critique_Est = -0.3;
  in.geometry.Angle_horaire_critique_Ouest = 0.3;
  in.geometry.Declinaison_Critique_Est = sigma * 0.8;
  in.geometry.Declinaison_Critique_Ouest = sigma * 0.8;
  in.latitude = latitude;
  in.speedRatio = r;
  in.current = {a0, sigma * d0};
  in.target = {a1, sigma * d1};
  in.tubeWest = tubeWest;
  return in;
}

// Delta angles as on the northern site; the southern run mirrors them and must give the same
// first axis and the mirrored Delta trigger.
TEST(SlewOrder, GermanRulesAcrossBothZones) {
  const struct {
    const char* name;
    double r, a0, d0, a1, d1;
    bool tubeWest;
    FirstAxis first;
    double trigger;  // a Delta angle when Delta goes first
    bool afterFirstStops;
  } cases[] = {
      // Rule 1: hE − u, u = |DE − D0| / r.
      {"1 leave east", 2, -2.5, -0.5, -1.0, -0.5, false, FirstAxis::Alpha,
       kHE - std::fabs(kDE - -0.5) / 2, false},
      // Rule 2, u = |DE − D1| / r, s = D1 − D0: Delta first when −s / r > A0 − hE + u, trigger
      // D1 + r (A0 − hE + u); else Alpha first, trigger hE − (s + u) / r.
      {"2 enter east, Delta first", 2, -1.7, -0.2, -2.8, -1.2, false, FirstAxis::Delta,
       -1.2 + 2 * (-1.7 - kHE + std::fabs(kDE - -1.2) / 2), false},
      {"2 enter east, Alpha first", 2, -1.5, -0.2, -2.8, -1.2, false, FirstAxis::Alpha,
       kHE - (-1.0 + std::fabs(kDE - -1.2) / 2) / 2, false},
      {"2 enter east, trigger below hE", 2, -1.5, -1.1, -2.8, -1.2, false, FirstAxis::Alpha,
       kHE - (-0.1 + std::fabs(kDE - -1.2) / 2) / 2, true},
      // Rule 3: hW + u, u = |DW − D0| / r.
      {"3 leave west", 2, 2.5, 0.5, 1.0, 0.5, true, FirstAxis::Alpha,
       kHW + std::fabs(kDW - 0.5) / 2, false},
      // Rule 4, u = |DW − D1| / r: Delta first, trigger D1 − r (hW − A0 + u); Alpha first,
      // trigger hW − (s − u) / r.
      {"4 enter west, Delta first", 2, 1.7, 0.2, 2.8, 1.2, true, FirstAxis::Delta,
       1.2 - 2 * (kHW - 1.7 + std::fabs(kDW - 1.2) / 2), false},
      {"4 enter west, trigger above hW", 2, 1.5, 1.1, 2.8, 1.2, true, FirstAxis::Alpha,
       kHW - (0.1 - std::fabs(kDW - 1.2) / 2) / 2, true},
      // Rule 5: A1 − s / r.
      {"5 west, Delta up first", 2, -0.5, 0.2, 0.5, 0.6, true, FirstAxis::Alpha, 0.5 - 0.4 / 2,
       false},
      {"5 east, Delta down first", 2, 0.5, -0.2, -0.5, -0.6, false, FirstAxis::Alpha,
       -0.5 - -0.4 / 2, false},
      {"between, Delta down on west", 2, -0.5, 0.6, 0.5, 0.2, true, FirstAxis::Together, 0, false},
      // Rule 2 wants Delta first, rule 3 then Alpha first: rule 3 decides alone.
      {"2 then 3", 0.1, 2.5, 0.75, -2.8, -0.75, true, FirstAxis::Alpha,
       kHW + std::fabs(kDW - 0.75) / 0.1, false},
  };
  for (const auto& c : cases) {
    for (double latitude : {0.8, -0.8}) {
      const double sigma = latitude < 0 ? -1 : 1;
      const SlewOrder order =
          GermanSlewOrder(Order(latitude, c.r, c.a0, c.d0, c.a1, c.d1, c.tubeWest));
      EXPECT_EQ(order.first, c.first) << c.name << " latitude " << latitude;
      const double trigger = c.first == FirstAxis::Delta ? sigma * c.trigger : c.trigger;
      if (c.first != FirstAxis::Together) {
        EXPECT_NEAR(order.trigger, trigger, 1e-12) << c.name << " latitude " << latitude;
      }
      EXPECT_EQ(order.afterFirstStops, c.afterFirstStops) << c.name;
    }
  }
}

TEST(SlewOrder, ForkLowersTheDeclinationLast) {
  const struct {
    double alphaMove, deltaMove;
    FirstAxis first;
    double trigger;
  } cases[] = {
      {1.0, 0.3, FirstAxis::Together, 0},  // declination rising: both at once
      // H1 + ΔD / r moving up, H1 − ΔD / r moving down (H1 0.6, r 1).
      {1.0, -0.2, FirstAxis::Alpha, 0.6 + -0.2 / 1.0},
      {-1.0, -0.2, FirstAxis::Alpha, 0.6 - -0.2 / 1.0},
      {0.3, -0.8, FirstAxis::Together, 0},  // the Delta move is the longer one
  };
  for (const auto& c : cases) {
    const SlewOrder order = ForkSlewOrder(c.alphaMove, c.deltaMove, 0.6, 1.0);
    EXPECT_EQ(order.first, c.first) << c.alphaMove << " " << c.deltaMove;
    if (c.first == FirstAxis::Alpha) {
      EXPECT_NEAR(order.trigger, c.trigger, 1e-15);
    }
    EXPECT_FALSE(order.afterFirstStops);
  }
}

TEST(SlewOrder, SpeedRatioIsTurnsPerSecondDeltaOverAlpha) {
  SpeedRecord s;
  s.V_Point_R_AD = 8000;
  s.Resol_AD = 4000000;
  s.V_Point_R_DEC = 6000;
  s.Resol_DEC = 1000000;
  EXPECT_DOUBLE_EQ(SpeedRatio(s), 3.0);
}

TEST(SlewSteps, RoundHalfToEvenAndRangeError) {
  SpeedRecord s;
  s.Resol_AD = 5;
  s.Resol_DEC = 7;
  SlewSteps steps = SlewStepCounts(kPi, kPi, s);  // 2.5 and 3.5
  EXPECT_EQ(steps.alpha, 2);
  EXPECT_EQ(steps.delta, 4);
  steps = SlewStepCounts(-kPi, -kPi, s);
  EXPECT_EQ(steps.alpha, -2);
  EXPECT_EQ(steps.delta, -4);
  EXPECT_EQ(SeekerMoveStepsLine(steps), "Movesteps -2 -4");

  s.Resol_AD = 4608000;
  EXPECT_THROW(SlewStepCounts(3000, 0, s), DriverError);
}

TEST(SlewStart, FirstAxisAndSecondAxisSteps) {
  const SlewSteps steps{-1200, 345};
  EXPECT_FALSE(DelayedStartOf({}, steps, -0.1, 0.2, 0.8));

  auto delay = DelayedStartOf({FirstAxis::Delta, 0.4, false}, steps, -0.1, 0.2, 0.8);
  ASSERT_TRUE(delay);
  EXPECT_EQ(delay->FirstAxisNumber(), 1);
  EXPECT_EQ(delay->firstSteps, 345);
  EXPECT_EQ(delay->SecondAxisNumber(), 0);
  EXPECT_EQ(delay->moveSteps, -1200);
  EXPECT_FALSE(delay->alphaRising);
  EXPECT_TRUE(delay->deltaRising);
  EXPECT_EQ(delay->trigger, 0.4);

  delay = DelayedStartOf({FirstAxis::Alpha, -1.9, true}, steps, -0.1, 0.2, -0.8);
  ASSERT_TRUE(delay);
  EXPECT_EQ(delay->FirstAxisNumber(), 0);
  EXPECT_EQ(delay->firstSteps, -1200);
  EXPECT_EQ(delay->moveSteps, 345);
  EXPECT_FALSE(delay->deltaRising);  // south: sigma x Delta move < 0
  EXPECT_TRUE(DelayHoldsSlewOpen(*delay));
}

TEST(DelayTrigger, FiresWhenTheFirstAxisHasPassed) {
  DelayedStart alphaUp;
  alphaUp.first = FirstAxis::Alpha;
  alphaUp.trigger = -2.0;
  alphaUp.alphaRising = true;
  DelayedStart alphaDown = alphaUp;
  alphaDown.trigger = 2.0;
  alphaDown.alphaRising = false;
  DelayedStart forkUp = alphaUp;
  forkUp.trigger = 0.5;
  DelayedStart deltaDown;  // north: Delta angle falling towards the trigger
  deltaDown.first = FirstAxis::Delta;
  deltaDown.trigger = -0.43;
  DelayedStart deltaDownSouth = deltaDown;  // the same move mirrored
  deltaDownSouth.trigger = 0.43;
  DelayedStart deltaUp = deltaDown;
  deltaUp.trigger = 0.43;
  deltaUp.deltaRising = true;
  DelayedStart waitStop = alphaUp;
  waitStop.trigger = -1.93;
  waitStop.alphaRising = false;
  waitStop.afterFirstStops = true;

  const struct {
    const char* name;
    const DelayedStart* delay;
    bool german;
    double latitude, hourAngle, alpha, delta;
    bool idle;
    bool fires;
  } cases[] = {
      {"up, before the trigger", &alphaUp, true, 0.8, 0, -2.1, 0, false, false},
      {"up, past it but still in the zone", &alphaUp, true, 0.8, 0, -1.95, 0, false, false},
      {"up, past it in the free zone", &alphaUp, true, 0.8, 0, -1.5, 0, false, true},
      {"up, already beyond hW", &alphaUp, true, 0.8, 0, 1.9, 0, false, false},
      {"down, before", &alphaDown, true, 0.8, 0, 2.1, 0, false, false},
      {"down, past it", &alphaDown, true, 0.8, 0, 1.5, 0, false, true},
      {"fork, before", &forkUp, false, 0.8, 0.4, 9, 0, false, false},
      {"fork, past it (no zones)", &forkUp, false, 0.8, 0.6, 9, 0, false, true},
      {"Delta north, before", &deltaDown, true, 0.8, 0, 0, -0.2, false, false},
      {"Delta north, past it", &deltaDown, true, 0.8, 0, 0, -0.5, false, true},
      {"Delta south, before", &deltaDownSouth, true, -0.8, 0, 0, 0.2, false, false},
      {"Delta south, past it", &deltaDownSouth, true, -0.8, 0, 0, 0.5, false, true},
      {"Delta rising, before", &deltaUp, true, 0.8, 0, 0, 0.2, false, false},
      {"Delta rising, past it", &deltaUp, true, 0.8, 0, 0, 0.5, false, true},
      {"first axis stopped short", &alphaUp, true, 0.8, 0, -2.1, 0, true, true},
      {"unreachable, moving", &waitStop, true, 0.8, 0, -2.5, 0, false, false},
      {"unreachable, stopped", &waitStop, true, 0.8, 0, -2.8, 0, true, true},
  };
  for (const auto& c : cases) {
    DelayTick tick;
    tick.germanMount = c.german;
    tick.zones.hE = kHE;
    tick.zones.hW = kHW;
    tick.latitude = c.latitude;
    tick.hourAngle = c.hourAngle;
    tick.angles = {c.alpha, c.delta};
    tick.firstAxisIdle = c.idle;
    EXPECT_EQ(DelayTriggerFires(*c.delay, tick), c.fires) << c.name;
  }
}

TEST(SlewLog, ExportLines) {
  EXPECT_EQ(SeekerStartLine(1.5, -0.25, 0.75, -0.125), "InitTelescopeSeeker 1.5 -0.25 0.75 -0.125");
  EXPECT_EQ(SeekerHourAngleLine(-0.125, 1.5, 2), "AH=-0.125 1.5 2");
  EXPECT_EQ(SeekerTargetHourAngleLine(-0.5), "Angle Horaire =-0.5");
}

}  // namespace
}  // namespace zelt::pointing
