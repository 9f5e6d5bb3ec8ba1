// Waits for a busy axis: a controller thread that ends the motion while the driver polls, a stop
// from a pulse worker, and the bound past which a wait gives up (half a turn at the axis's
// slowest pointing rate plus 10 s), measured on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "common/format.h"
#include "host/driver_state.h"
#include "motion/axis_control.h"
#include "support/axis_control_probe.h"
#include "support/checks.h"
#include "support/scripted_controller.h"
#include "timing/connection_timer.h"

namespace zelt::motion {
namespace {

using Strings = std::vector<std::string>;
using test::Contains;
using test::ErrorOf;
using test::SpinUntil;

// Answers "moving" until the driver has polled `polls` times, then "idle".
class BusyForPolls {
 public:
  BusyForPolls(test::ScriptedController& driver, size_t polls) : driver_(driver) {
    driver.status = 0;
    thread_ = std::thread([this, polls] {
      polled_ = SpinUntil([&] { return driver_.Sends(true).size() >= polls; });
      driver_.status = 1;
    });
  }
  ~BusyForPolls() {
    if (thread_.joinable()) thread_.join();
  }
  // False when the driver stopped polling before `polls`.
  bool Join() {
    thread_.join();
    return polled_;
  }

 private:
  test::ScriptedController& driver_;
  std::thread thread_;
  bool polled_ = false;
};

TEST(AxisWait, MoveWaitsUntilTheControllerReportsIdle) {
  test::ScriptedController driver;
  BusyForPolls controller(driver, 5);
  driver.state->axes.StartManualMove(1, 0, false);
  ASSERT_TRUE(controller.Join());
  const Strings orders = driver.Orders(true);
  ASSERT_GE(orders.size(), 6u);
  EXPECT_EQ(orders.back(), "1 W");
  EXPECT_TRUE(std::all_of(orders.begin(), orders.end() - 1,
                          [](const std::string& o) { return o == "1 FF"; }));
  EXPECT_TRUE(Contains(driver.LogTexts(), "Waiting >>> [MoveTelescope]"));
}

TEST(AxisWait, RateOrdersWaitForABusyAxis) {
  test::ScriptedController driver;
  DriverState& state = *driver.state;
  state.settings.SpeedIntZELT.V_Sideral_AD = state.settings.SpeedIntZELT.V_Guidage_AD = 53.48;
  BusyForPolls controller(driver, 4);
  state.rates.StartSolar();
  ASSERT_TRUE(controller.Join());
  const Strings orders = driver.Orders(true);
  EXPECT_EQ(orders.back(), "0 R");
  EXPECT_GE(std::count(orders.begin(), orders.end(), "0 FF"), 4);
  EXPECT_TRUE(Contains(driver.LogTexts(), "Waiting >>> [StartSolarEngine]"));
}

// The window timers of a slew belong to the host's thread: a stop from a pulse worker sends its
// order and leaves them running for the host's thread to settle.
TEST(AxisWait, StopFromAPulseWorkerLeavesTheHostTimersToTheHostThread) {
  test::ScriptedController driver;
  DriverState& state = *driver.state;
  for (timing::ConnectionTimer* timer : {&state.backlashTimer, &state.slew.delayTimer()}) {
    timer->SetHandler([](timing::WindowTimer&) {});
    timer->Create();
    timer->Timer()->SetEnabled(true);
  }
  test::AxisControlProbe::SetMoveSpeeds(state.axes, {2, 2});
  std::thread worker([&] { state.axes.StopAxes(false, true); });
  worker.join();
  EXPECT_TRUE(state.backlashTimer.Running());
  EXPECT_TRUE(state.slew.delayTimer().Running());
  EXPECT_EQ(driver.Orders(), Strings{"1 S"});
}

// A mount that never stops: the wait gives up after the longest a real move could take, and
// the error names the axis. The connection derives the bound from the settings at its opening.
TEST(AxisWait, BoundIsHalfATurnAtTheSlowestPointingRatePlusTenSeconds) {
  struct Case {
    const char* name;
    double slow, fast;  // V_Point_L_AD, V_Point_R_AD, microsteps per second
    double expectedSeconds;
  };
  constexpr int32_t kResolution = 20000;  // microsteps per turn: half a turn is 10000
  const Case cases[] = {
      {"slow rate the slower", 100, 1000, 10000.0 / 100 + 10},
      {"fast rate the slower", 2000, 400, 10000.0 / 400 + 10},
      {"negative rates by size", -250, -500, 10000.0 / 250 + 10},
      {"one rate unknown", 0, 500, 10000.0 / 500 + 10},
      {"both unknown: ten minutes", 0, 0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedController driver;
    DriverState& state = *driver.state;
    SpeedRecord& v = state.settings.SpeedIntZELT;
    v.Resol_AD = v.Resol_DEC = kResolution;
    v.V_Point_L_AD = v.V_Point_L_DEC = c.slow;
    v.V_Point_R_AD = v.V_Point_R_DEC = c.fast;
    ASSERT_TRUE(state.connection.Open(1));
    driver.status = 0;
    state.log.SetEnabled(false);
    const int64_t before = driver.clock.SleptMilliseconds();
    EXPECT_EQ(ErrorOf([&] { state.axes.StartManualMove(3, 0, false); }),
              Format(kAxisStillMovingText, "Alpha"));
    const double waitedSeconds = (driver.clock.SleptMilliseconds() - before) / 1000.0;
    // The wait polls every 20 ms: it gives up within one poll after the bound.
    EXPECT_GE(waitedSeconds, c.expectedSeconds);
    EXPECT_LT(waitedSeconds, c.expectedSeconds + 0.1);
    state.connection.Close();
  }
}

}  // namespace
}  // namespace zelt::motion
