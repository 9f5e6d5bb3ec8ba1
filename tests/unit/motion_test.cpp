// Moves, stops and speed questions on a scripted controller and the fake clock: what needs exact
// control of the controller's answers, the time slept, threads and timers. The orders of the
// direction table, the stops and the relative moves are tested against the simulator
// (tests/integration).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "host/driver_state.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "motion/axis_speeds.h"
#include "motion/pulse_guiding.h"
#include "support/axis_control_probe.h"
#include "support/checks.h"
#include "support/scripted_controller.h"
#include "timing/connection_timer.h"

namespace zelt::motion {
namespace {

using Strings = std::vector<std::string>;

using test::Contains;
using test::ErrorOf;

TEST(MotionSpeeds, WholeMultiplesOfTheSiderealRateNeverZero) {
  SpeedRecord s;
  s.Resol_AD = 4608000;
  s.V_Point_R_AD = 50000;   // 934.94 sidereal rates
  s.V_Point_L_AD = 855.67;  // 16.000008
  s.V_Corr_P_AD = 10;       // 0.187
  s.Resol_DEC = 2304000;
  s.V_Point_R_DEC = 40000;  // 1495.905
  s.V_Point_L_DEC = 80;     // 2.99
  s.V_Corr_P_DEC = 100;     // 3.74
  struct Case {
    bool alpha;
    uint8_t speed;
    int32_t given;
    int32_t expected;
  };
  const Case cases[] = {
      {true, 0, 0, 935},   {true, 1, 0, 16},   {true, 2, 0, 1},    // rounds to 0: 1
      {true, 3, 77, 1},    {true, 4, 42, 42},  {true, 255, 0, 1},  // left as given, not 0
      {false, 0, 0, 1496}, {false, 1, 0, 3},   {false, 2, 0, 4},
      {false, 3, 9, 1},    {false, 9, -5, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.alpha ? "Alpha" : "Delta") << " speed " << int(c.speed));
    EXPECT_EQ(
        c.alpha ? AlphaSpeedMultiple(s, c.speed, c.given) : DeltaSpeedMultiple(s, c.speed, c.given),
        c.expected);
  }
}

TEST(MotionSpeeds, DeltaErrorsCarryTheirOperation) {
  const SpeedRecord s;
  // No resolution read: the multiple is infinite.
  EXPECT_EQ(ErrorOf([&] { AlphaSpeedMultiple(s, 0, 0); }), kRangeErrorText);
  EXPECT_EQ(ErrorOf([&] { DeltaSpeedMultiple(s, 0, 0); }),
            std::string("Erreur GetSpeedDelta -> ") + kRangeErrorText);
}

TEST(MotionMoves, OnlyExactlyOneStopInProgressDropsAMove) {
  struct Case {
    int32_t pending;
    bool dropped;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.pending);
    test::ScriptedController driver;
    DriverState& state = *driver.state;
    test::AxisControlProbe::SetStopsInProgress(state.axes, c.pending);
    state.axes.StartManualMove(3, 2, false);
    EXPECT_EQ(driver.Orders(), c.dropped ? Strings{} : Strings{"0 D"});
    EXPECT_EQ(
        Contains(driver.LogTexts(), "(MoveTelescope) Exits because a stopping is still pending"),
        c.dropped);
    EXPECT_EQ(state.axes.MoveSpeedState()[0], c.dropped ? 0 : 2);
    EXPECT_EQ(state.axes.StopPending(), c.pending);
  }
}

// The window timers of a slew belong to the host's thread; AxisBusy counts the backlash take-up.
class MotionTimers : public ::testing::Test {
 protected:
  MotionTimers() {
    for (timing::ConnectionTimer* timer : {&state.backlashTimer, &state.slew.delayTimer()}) {
      timer->SetHandler([](timing::WindowTimer&) {});
      timer->Create();
      timer->Timer()->SetEnabled(true);
    }
    test::AxisControlProbe::SetMoveSpeeds(state.axes, {2, 2});
  }

  test::ScriptedController driver;
  DriverState& state = *driver.state;
};

TEST_F(MotionTimers, StopOnTheHostThreadDisablesBacklashAndSlewDelay) {
  state.axes.StopAxes(true, false);
  EXPECT_FALSE(state.backlashTimer.Running());
  EXPECT_FALSE(state.slew.delayTimer().Running());
  EXPECT_EQ(driver.Orders(), Strings{"0 S"});
}

TEST_F(MotionTimers, BacklashTimerMakesAnIdleAxisBusy) {
  EXPECT_TRUE(state.axes.AxisBusy(0));
  EXPECT_FALSE(state.axes.AxisMoving(0));
  state.backlashTimer.Disable();
  EXPECT_FALSE(state.axes.AxisBusy(0));
  state.backlashTimer.Free();
  EXPECT_FALSE(state.axes.AxisBusy(1));
  driver.status = 7;
  EXPECT_TRUE(state.axes.AxisBusy(1));
}

TEST(MotionSteps, CountWithoutEncodingRaisesBeforeAnyOrder) {
  test::ScriptedController driver;
  DriverState& state = *driver.state;
  EXPECT_EQ(ErrorOf([&] { state.axes.MoveAxis(0, INT32_MIN); }), kRangeErrorText);
  EXPECT_EQ(ErrorOf([&] { state.axes.MoveOffsetSteps(0, INT32_MIN, "Test"); }), kRangeErrorText);
  EXPECT_TRUE(driver.Orders(true).empty());
  state.axes.MoveAxis(0, INT32_MIN + 1);
  EXPECT_EQ(driver.Orders(), Strings{"0 p"});
}

// The synchronous pulse sleeps on the host's thread: the fake clock shows when each stop went out.
TEST(MotionPulse, SynchronousPulseStopsEachAxisAfterItsDuration) {
  struct Order {
    std::string order;
    int64_t sleptMs;
  };
  struct Case {
    uint16_t alphaSense, deltaSense, alphaMs, deltaMs;
    std::vector<Order> expected;
  };
  const Case cases[] = {
      {0, 1, 100, 300, {{"0 Q", 0}, {"1 Q", 0}, {"0 S", 100}, {"1 S", 300}}},
      {1, 0, 300, 100, {{"0 D", 0}, {"1 D", 0}, {"1 S", 100}, {"0 S", 300}}},
      {1, 1, 250, 250, {{"0 D", 0}, {"1 Q", 0}, {"0 S", 250}, {"1 S", 250}}},
      {0, 0, 0, 40, {{"1 D", 0}, {"1 S", 40}}},
      {0, 0, 40, 0, {{"0 Q", 0}, {"0 S", 40}}},
      {1, 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alphaMs << " " << c.deltaMs);
    test::ScriptedController driver;
    driver.state->pulses.PulseGuide(c.alphaSense, c.deltaSense, c.alphaMs, c.deltaMs);
    std::vector<std::string> orders;
    std::vector<int64_t> slept;
    for (const auto& s : driver.Sends()) slept.push_back(s.sleptMs);
    orders = driver.Orders();
    ASSERT_EQ(orders.size(), c.expected.size());
    for (size_t i = 0; i < orders.size(); ++i) {
      EXPECT_EQ(orders[i], c.expected[i].order) << i;
      EXPECT_EQ(slept[i], c.expected[i].sleptMs) << i;
    }
    EXPECT_FALSE(driver.state->pulses.IsPulseGuiding());
  }
}

// One axis that does not take its stop must not leave the other running: the other's stop
// still goes out, then the first failure is raised (a stop of both axes at the guiding speed, a
// synchronous pulse on both).
TEST(MotionPulse, AnUnacknowledgedEndStillEndsTheOtherAxisThenRaises) {
  const std::string alphaNotEnded =
      "Erreur ZELT32, l'axe Alpha n'a pas repris la vitesse de suivi, la correction continue !";
  test::ScriptedController driver;
  driver.onWrite = [&driver](uint8_t order, int axis) {
    driver.silent = order == link::NominalRate && axis == link::kAlphaAxis;
  };
  DriverState& state = *driver.state;
  state.axes.StartManualMove(2, kCorrectionSpeed, false);
  state.axes.StartManualMove(0, kCorrectionSpeed, false);
  EXPECT_EQ(ErrorOf([&] { state.axes.StopAxes(true, true); }), alphaNotEnded);
  // The unanswered NominalRate is tried three times, as every order.
  EXPECT_EQ(driver.Orders(), (Strings{"0 Q", "1 D", "0 S", "0 S", "0 S", "1 S"}));

  test::ScriptedController synchronous;
  synchronous.onWrite = [&synchronous](uint8_t order, int axis) {
    synchronous.silent = order == link::NominalRate && axis == link::kAlphaAxis;
  };
  EXPECT_EQ(ErrorOf([&] { synchronous.state->pulses.PulseGuide(0, 1, 100, 300); }), alphaNotEnded);
  EXPECT_EQ(synchronous.Orders(), (Strings{"0 Q", "1 Q", "0 S", "0 S", "0 S", "1 S"}));
  EXPECT_EQ(synchronous.Sends().back().sleptMs, 300);
}

}  // namespace
}  // namespace zelt::motion
