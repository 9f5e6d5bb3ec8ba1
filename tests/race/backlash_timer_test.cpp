// The backlash take-up on the connection's timer, on a scripted controller and the fake clock:
// the overshoot, the wait for both axes, the pause in whole seconds, the return move, the stops
// that drop it (on the host's thread and on a pulse timer's worker) and a silent controller.
// The race tests run under ThreadSanitizer with the rest of the unit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_state.h"
#include "motion/backlash.h"
#include "motion/pulse_guiding.h"
#include "support/checks.h"
#include "support/scripted_controller.h"
#include "support/thread_signal.h"
#include "timing/connection_timer.h"

namespace zelt::motion {
namespace {

using Strings = std::vector<std::string>;

class BacklashTimer : public ::testing::Test {
 protected:
  BacklashTimer() {
    BacklashSettings& b = state.settings.backlash;
    b.Backlash_Activated = true;
    b.Backlash = 20;
    b.Backlash_Pause = 2500;
    const BacklashSteps steps = BacklashStepCounts(4608000, 4608000, 20);
    b.stepsAlpha = steps.alpha;
    b.stepsDelta = steps.delta;
    state.backlashTimer.Create();
  }

  // One second of the host's message loop: the timer ticks once.
  void Second() {
    driver.clock.AdvanceMicroseconds(1000000);
    driver.mainThread.PumpMessages();
  }

  // The MoveSteps orders, as "<axis> p".
  size_t Moves() const {
    const Strings orders = driver.Orders();
    return static_cast<size_t>(std::count(orders.begin(), orders.end(), "0 p") +
                               std::count(orders.begin(), orders.end(), "1 p"));
  }

  bool Logged(const std::string& text) const {
    const Strings log = driver.LogTexts();
    return std::find(log.begin(), log.end(), "(TTimerBacklash.TimerEvent) " + text) != log.end();
  }

  void StartSlewOf(int32_t alphaSteps) {
    const BacklashResult r = state.backlash.Apply(alphaSteps, 0, {});
    state.axes.MoveAxes(r.alphaSteps, r.deltaSteps);
    state.backlash.Start(state.axes.Decide());
  }

  test::ScriptedController driver;
  DriverState& state = *driver.state;
};

TEST_F(BacklashTimer, OvershootThenTakeUpAfterTheAxesStopAndTheWholeSecondsOfPause) {
  EXPECT_EQ(state.settings.backlash.stepsAlpha, 4267);  // 4266.67 rounded up
  const BacklashResult r = state.backlash.Apply(-10000, 0, {});
  EXPECT_EQ(r.alphaSteps, -14267);
  state.backlash.Start(state.axes.Decide());
  EXPECT_TRUE(Logged("Backslash enabled"));
  EXPECT_TRUE(state.backlashTimer.Running());
  EXPECT_TRUE(state.axes.AxisBusy(0));
  EXPECT_TRUE(state.axes.AxisBusy(1));

  driver.status = 0;  // the slew still runs
  Second();
  EXPECT_TRUE(Logged("Waiting for backslash"));
  EXPECT_FALSE(Logged("Trig pause before backslash"));
  driver.status = 1;
  Second();  // both idle: Flag := 2500 / 1000 = 2
  EXPECT_TRUE(Logged("Trig pause before backslash"));
  Second();
  EXPECT_EQ(Moves(), 0u);
  Second();  // two ticks after the axes were seen idle
  EXPECT_EQ(Moves(), 1u);
  EXPECT_TRUE(Logged("Backslash moving pending (1)"));
  EXPECT_FALSE(state.backlashTimer.Running());
  EXPECT_FALSE(state.axes.AxisBusy(0));
}

TEST_F(BacklashTimer, NoPauseSendsAtTheFirstIdleTickAndAPositiveSlewNothing) {
  state.settings.backlash.Backlash_Pause = 999;
  StartSlewOf(10000);
  EXPECT_FALSE(state.backlashTimer.Running());  // no overshoot, no timer
  StartSlewOf(-10000);
  Second();
  EXPECT_EQ(driver.Orders(), (Strings{"0 p", "0 p", "0 p"}));
  EXPECT_TRUE(Logged("Backslash moving pending (2)"));
  EXPECT_FALSE(state.backlashTimer.Running());
}

TEST_F(BacklashTimer, StopsDropThePendingTakeUp) {
  struct Case {
    const char* name;
    bool onWorker;
  };
  for (const Case c : {Case{"host stop", false}, Case{"pulse worker stop", true}}) {
    SCOPED_TRACE(c.name);
    test::ScriptedController fresh;
    DriverState& s = *fresh.state;
    s.settings.backlash = state.settings.backlash;
    s.settings.backlash.Backlash_Pause = 0;
    s.backlashTimer.Create();
    s.backlash.Apply(-10000, 0, {});
    s.backlash.Start(s.axes.Decide());
    if (c.onWorker) {
      std::thread worker([&] { s.axes.StopAxes(true, false); });
      worker.join();
      // The worker may not touch the window timer: the next tick drops the take-up.
      EXPECT_TRUE(s.backlashTimer.Running());
    } else {
      s.axes.StopAxes(true, false);
      EXPECT_FALSE(s.backlashTimer.Running());
    }
    fresh.clock.AdvanceMicroseconds(1000000);
    fresh.mainThread.PumpMessages();
    EXPECT_FALSE(s.backlashTimer.Running());
    const Strings orders = fresh.Orders();
    EXPECT_EQ(std::count(orders.begin(), orders.end(), "0 p"), 0);
    EXPECT_FALSE(s.backlash.Model().TakeUp().alpha);
  }
}

TEST_F(BacklashTimer, ANewSlewWithoutOvershootEmptiesAPendingTakeUp) {
  state.settings.backlash.Backlash_Pause = 0;
  StartSlewOf(-10000);
  StartSlewOf(5000);  // the earlier take-up would land away from this target
  Second();
  EXPECT_EQ(driver.Orders(), (Strings{"0 p", "0 p"}));
}

TEST_F(BacklashTimer, ASilentControllerLeavesTheTimerEnabledToTryAgain) {
  state.settings.backlash.Backlash_Pause = 0;
  StartSlewOf(-10000);
  driver.silent = true;
  Second();
  EXPECT_TRUE(state.backlashTimer.Running());
  const Strings log = driver.LogTexts();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("pas de réponse") != std::string::npos;
  }));
  driver.silent = false;
  Second();
  EXPECT_FALSE(state.backlashTimer.Running());
  const Strings orders = driver.Orders();
  EXPECT_EQ(std::count(orders.begin(), orders.end(), "0 p"), 2);
}

// Pulse ends (StopAxes on the pulse timers' workers) against the host's slews and backlash
// ticks; ThreadSanitizer watches the cancel handed from the workers to the host's thread.
TEST_F(BacklashTimer, RacePulseStopsMeetTheBacklashTimer) {
  state.log.SetEnabled(false);
  state.settings.backlash.Backlash_Pause = 0;
  state.pulses.CreateTimers();
  std::optional<test::FiringEveryTicker> deadlines(std::in_place, driver.hiResBackend);
  for (int i = 0; i < 300; ++i) {
    if (i % 3 == 0) StartSlewOf(-100 - i);
    if (i % 2 == 0) state.pulses.PulseGuideAscom(i & 1, i & 2, 1, 1);
    if (i % 7 == 0) state.axes.StopAxes(true, true);
    state.axes.AxisBusy(i % 2);
    Second();
  }
  EXPECT_TRUE(test::SpinUntil([&] { return !state.pulses.IsPulseGuiding(); }));
  deadlines.reset();
  state.pulses.FreeTimers();

  // After the last worker stop one tick settles the timer, whatever the race left.
  Second();
  Second();
  EXPECT_FALSE(state.backlashTimer.Running());
  EXPECT_FALSE(state.axes.AxisBusy(0));
}

}  // namespace
}  // namespace zelt::motion
