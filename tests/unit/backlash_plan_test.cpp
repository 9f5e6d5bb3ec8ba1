/*
 * Tests the backlash plan. ApplyBacklash lengthens a slew by an overshoot and returns a pending
 * take-up. BacklashTimerModel::Start arms a timer from that take-up. Each Tick then polls a
 * BacklashTickPort until both axes are idle, counts down the pause and sends the opposite return
 * move. FakePort scripts axis motion and failures, and records polls, moves and log lines. The
 * tests cover the countdown, retries after errors, giving up, the Delta modes and 32-bit overflow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "motion/backlash_plan.h"

namespace zelt::motion {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

// Both resolutions are 4608000, so a backlash of 20 gives 4267 take-up steps on each axis; mode
// and pause vary per test.
BacklashSettings Settings(int32_t mode = kNoDeltaBacklash, int32_t pauseMs = 0) {
  BacklashSettings b;
  b.Backlash_Activated = true;
  b.Backlash = 20;
  b.Backlash_Delta_Mode = mode;
  b.Backlash_Pause = pauseMs;
  const BacklashSteps steps = BacklashStepCounts(4608000, 4608000, b.Backlash);
  b.stepsAlpha = steps.alpha;
  b.stepsDelta = steps.delta;
  return b;
}

class FakePort : public BacklashTickPort {
 public:
  // The poll is recorded before a failure can raise, so asked also lists polls that threw.
  bool AxisMoving(int axis) override {
    asked.push_back(axis);
    if (failStatus) Raise("Erreur lecture état mouvement ZELT32, pas de réponse !");
    return moving[axis];
  }
  // A refused axis raises before anything is recorded, so moves holds only parts that went out;
  // axis 0 fills alphaSteps, any other axis deltaSteps.
  bool SendTakeUp(int axis, int32_t steps) override {
    if (failSendAxis == axis) Raise("Erreur ZELT32, l'axe Alpha a refusé l'ordre de déplacement !");
    moves.push_back(axis == 0 ? ReturnMove{steps, 0} : ReturnMove{0, steps});
    return true;
  }
  void LogLine(std::string_view text) override { lines.emplace_back(text); }

  bool moving[2] = {false, false};
  bool failStatus = false;
  int failSendAxis = -1;
  std::vector<int> asked;
  std::vector<ReturnMove> moves;
  std::vector<std::string> lines;
};

TEST(Backlash, StepCounts) {
  // Each count follows its resolution and is rounded to the nearest step: 4266.67 becomes 4267,
  // and a quarter of it, 1066.67, becomes 1067; zero backlash gives zero.
  const BacklashSteps s = BacklashStepCounts(4608000, 1152000, 20);
  EXPECT_EQ(s.alpha, 4267);  // 4266.67
  EXPECT_EQ(s.delta, 1067);  // 1066.67
  EXPECT_EQ(BacklashStepCounts(4608000, 4608000, 0).alpha, 0);
}

TEST(Backlash, AlphaSlewOvershootsThenTakesUpAfterTheAxesStopAndThePause) {
  const BacklashSettings settings = Settings(kNoDeltaBacklash, 2500);
  BacklashTimerModel timer;
  const BacklashResult r = ApplyBacklash(settings, -10000, 500, {}, timer.TakeUp());
  // A negative Alpha slew is lengthened by the 4267 backlash steps in its own direction.
  EXPECT_EQ(r.alphaSteps, -10000 - 4267);
  EXPECT_EQ(r.deltaSteps, 500);  // mode 0: Delta never compensated
  EXPECT_EQ(timer.Start(r.takeUp), "Backslash enabled");
  EXPECT_TRUE(timer.Enabled());

  FakePort port;
  port.moving[1] = true;
  timer.Tick(settings, port);  // Delta still slewing
  EXPECT_EQ(port.lines, (std::vector<std::string>{"Waiting for backslash"}));
  port.moving[1] = false;
  // 2500 ms becomes 2 whole-second ticks; the fraction is dropped.
  timer.Tick(settings, port);  // both idle: a pause of 2 whole seconds
  EXPECT_EQ(timer.Flag(), 2);
  timer.Tick(settings, port);
  EXPECT_TRUE(port.moves.empty());
  // During the countdown the axes are not polled, which is why asked holds only the two polls of
  // each of the first two ticks.
  timer.Tick(settings, port);  // two ticks after the axes were seen idle
  ASSERT_EQ(port.moves.size(), 1u);
  // The return move is the opposite of the overshoot: +4267 on Alpha only.
  EXPECT_EQ(port.moves[0].alphaSteps, 4267);
  EXPECT_EQ(port.moves[0].deltaSteps, 0);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(port.lines, (std::vector<std::string>{"Waiting for backslash", "Waiting for backslash",
                                                  "Trig pause before backslash",
                                                  "Backslash moving pending (1)"}));
  // Alpha is asked first, Delta only when Alpha is idle.
  EXPECT_EQ(port.asked, (std::vector<int>{0, 1, 0, 1}));
  timer.Tick(settings, port);  // disabled: nothing more
  EXPECT_EQ(port.moves.size(), 1u);
}

TEST(Backlash, NoPauseSendsAtTheIdleTick) {
  // Pauses under one second, and negative ones, give no countdown: the take-up goes out on the
  // first tick that finds the axes idle.
  for (int32_t pause : {0, 999, -3000}) {
    const BacklashSettings settings = Settings(kNoDeltaBacklash, pause);
    BacklashTimerModel timer;
    timer.Start(ApplyBacklash(settings, -1, 0, {}, {}).takeUp);
    FakePort port;
    timer.Tick(settings, port);
    ASSERT_EQ(port.moves.size(), 1u) << pause;
    EXPECT_EQ(port.lines.back(), "Backslash moving pending (2)");
    EXPECT_FALSE(timer.Enabled());
  }
}

TEST(Backlash, StatusErrorKeepsTheTimerForTheNextTick) {
  const BacklashSettings settings = Settings();
  BacklashTimerModel timer;
  timer.Start(ApplyBacklash(settings, -1, 0, {}, {}).takeUp);
  FakePort port;
  port.failStatus = true;
  // A failing status poll raises to the caller but leaves the take-up armed, so the next tick
  // starts again from the poll.
  EXPECT_THROW(timer.Tick(settings, port), DriverError);
  EXPECT_TRUE(timer.Enabled());
  port.failStatus = false;
  timer.Tick(settings, port);
  EXPECT_EQ(port.moves.size(), 1u);
}

// The return move goes Delta first: when Alpha's part fails after Delta's went out, the retry
// sends Alpha alone (Delta would land one backlash amount off), whatever the pause.
TEST(Backlash, ARetriedTakeUpSendsOnlyThePartNotYetSent) {
  // In mode North a positive Delta slew also overshoots, so both axes have a take-up, and Alpha's
  // send is set to be refused.
  for (int32_t pause : {0, 2000}) {
    SCOPED_TRACE(pause);
    const BacklashSettings settings = Settings(kBacklashNorth, pause);
    BacklashTimerModel timer;
    timer.Start(ApplyBacklash(settings, -1000, 1000, {}, {}).takeUp);
    FakePort port;
    port.failSendAxis = 0;
    // At most 10 ticks, enough for a 2000 ms pause to count down before the first send; errors are
    // swallowed to keep ticking.
    for (int tick = 0; tick < 10 && port.moves.empty(); ++tick) {
      try {
        timer.Tick(settings, port);
      } catch (const DriverError&) {
      }
    }
    ASSERT_EQ(port.moves.size(), 1u);
    // Delta's part went out before Alpha's failed, as the opposite of its +4267 overshoot.
    EXPECT_EQ(port.moves[0].deltaSteps, -4267);
    EXPECT_TRUE(timer.Enabled());
    port.failSendAxis = -1;
    timer.Tick(settings, port);
    ASSERT_EQ(port.moves.size(), 2u);
    EXPECT_EQ(port.moves[1].alphaSteps, 4267);
    EXPECT_EQ(port.moves[1].deltaSteps, 0);
    EXPECT_FALSE(timer.Enabled());
  }
}

// A controller that stays silent is not polled for ever: the take-up is given up after
// kTakeUpAttempts failing ticks in a row, each raising for the caller to log.
TEST(Backlash, ATakeUpThatKeepsFailingIsGivenUp) {
  const BacklashSettings settings = Settings();
  BacklashTimerModel timer;
  timer.Start(ApplyBacklash(settings, -1, 0, {}, {}).takeUp);
  FakePort port;
  port.failStatus = true;
  // Each of the kTakeUpAttempts ticks raises; the timer stays armed until the last one, which
  // disarms it.
  for (int tick = 1; tick <= kTakeUpAttempts; ++tick) {
    EXPECT_THROW(timer.Tick(settings, port), DriverError);
    EXPECT_EQ(timer.Enabled(), tick < kTakeUpAttempts) << tick;
  }
  port.failStatus = false;
  // Once the take-up is given up, a tick with the controller answering again sends nothing.
  timer.Tick(settings, port);
  EXPECT_TRUE(port.moves.empty());
}

TEST(Backlash, NoOvershootNoTimerAndAnEarlierTakeUpIsDropped) {
  const BacklashSettings settings = Settings(kBacklashNorth, 0);
  BacklashTimerModel timer;
  // A positive Alpha slew with no Delta change needs no overshoot, so Start gets an empty take-up,
  // returns an empty text and leaves the timer off.
  BacklashResult r = ApplyBacklash(settings, 10000, 0, {}, timer.TakeUp());
  EXPECT_EQ(r.alphaSteps, 10000);
  EXPECT_EQ(timer.Start(r.takeUp), "");
  EXPECT_FALSE(timer.Enabled());

  // A take-up still pending when a slew without overshoot comes moves nothing.
  timer.Start(ApplyBacklash(settings, 0, 100, {}, timer.TakeUp()).takeUp);
  EXPECT_TRUE(timer.TakeUp().deltaPositive);
  // The Delta direction from the earlier slew survives a later slew that leaves Delta unchanged.
  timer.Start(ApplyBacklash(settings, 100, 0, {}, timer.TakeUp()).takeUp);
  EXPECT_TRUE(timer.TakeUp().deltaPositive);  // kept for the park
  FakePort port;
  timer.Tick(settings, port);
  EXPECT_TRUE(port.moves.empty());
  EXPECT_FALSE(timer.Enabled());

  BacklashSettings off = Settings();
  off.Backlash_Activated = false;
  // With backlash off the steps pass unchanged and no axis is marked for take-up, yet the incoming
  // deltaPositive is carried through.
  r = ApplyBacklash(off, -10000, -10000, {}, {true, true, true});
  EXPECT_EQ(r.alphaSteps, -10000);
  EXPECT_FALSE(r.takeUp.alpha);
  EXPECT_TRUE(r.takeUp.deltaPositive);
}

TEST(Backlash, DeltaModes) {
  // Latitude 45: a target at H 0 and declination 60 lies north of the prime vertical
  // (tan 60 > tan 45), one at declination 30 south of it.
  const BacklashSlewContext northPos{0, 0, 60 * kDeg, 0.5, 45 * kDeg};
  const BacklashSlewContext southPos{0, 0, 30 * kDeg, 0.5, 45 * kDeg};
  const BacklashSlewContext northNeg{0, 0, 60 * kDeg, -0.5, 45 * kDeg};  // D1 < 0 flips z
  const BacklashSlewContext nearPole{89.9 * kDeg, 0, 0, 0, 0};
  const BacklashSlewContext belowLimit{89.6 * kDeg, 0, 0, 0, 0};  // limit 89.667
  const BacklashSlewContext nearSouthPole{-89.9 * kDeg, 0, 0, 0, 0};
  struct Case {
    int32_t mode;
    int32_t steps;
    BacklashSlewContext slew;
    int32_t expected;  // delta steps to send; the return move is the opposite of the change
  };
  const int32_t b = 4267;
  // Each mode compensates one direction of Delta motion only. North compensates positive slews,
  // except within the backlash of the pole. South compensates negative ones. Zenith compensates
  // positive slews north of the prime vertical and negative ones south of it, reversed by
  // northNeg. Horizon does the reverse of Zenith. The unknown mode 7 never compensates.
  const Case cases[] = {
      {kNoDeltaBacklash, 1000, northPos, 1000},
      {kBacklashNorth, 1000, northPos, 1000 + b},
      {kBacklashNorth, -1000, northPos, -1000},
      {kBacklashNorth, 1000, nearPole, 1000},  // within the backlash of the pole
      {kBacklashNorth, 1000, belowLimit, 1000 + b},
      {kBacklashSouth, -1000, northPos, -1000 - b},
      {kBacklashSouth, 1000, northPos, 1000},
      {kBacklashSouth, -1000, nearSouthPole, -1000},
      {kBacklashZenith, 1000, northPos, 1000 + b},
      {kBacklashZenith, -1000, northPos, -1000},
      {kBacklashZenith, -1000, southPos, -1000 - b},
      {kBacklashZenith, 1000, southPos, 1000},
      {kBacklashZenith, 1000, northNeg, 1000},
      {kBacklashZenith, -1000, northNeg, -1000 - b},
      {kBacklashHorizon, 1000, northPos, 1000},
      {kBacklashHorizon, -1000, northPos, -1000 - b},
      {kBacklashHorizon, 1000, southPos, 1000 + b},
      {kBacklashHorizon, -1000, southPos, -1000},
      {7, 1000, northPos, 1000},
  };
  for (const Case& c : cases) {
    const BacklashSettings settings = Settings(c.mode);
    const BacklashResult r = ApplyBacklash(settings, 0, c.steps, c.slew, {});
    EXPECT_EQ(r.deltaSteps, c.expected) << c.mode << " " << c.steps;
    // The take-up flag is set exactly when the steps changed, and the return move undoes the
    // overshoot: sending 1000 + 4267 gives a return of -4267.
    EXPECT_EQ(r.takeUp.delta, c.expected != c.steps);
    EXPECT_EQ(BacklashReturnMove(settings, r.takeUp).deltaSteps, c.steps - c.expected);
  }
}

TEST(Backlash, OvershootOutside32BitsIsARangeError) {
  // INT32_MIN + 10 less 4267 would fall below the 32-bit range, and INT32_MAX - 10 plus 4267 would
  // rise above it; both raise DriverError instead of wrapping.
  EXPECT_THROW(ApplyBacklash(Settings(), INT32_MIN + 10, 0, {}, {}), DriverError);
  EXPECT_THROW(ApplyBacklash(Settings(kBacklashNorth), 0, INT32_MAX - 10, {}, {}), DriverError);
}

}  // namespace
}  // namespace zelt::motion
