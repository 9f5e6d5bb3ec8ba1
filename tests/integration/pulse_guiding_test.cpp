// Pulse guiding against the simulator: the orders of each pulse and their receive times, with
// generous bounds (the timing itself is measured by bench/pulse_timing).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_state.h"
#include "motion/pulse_guiding.h"
#include "support/sim_driver.h"

namespace zelt::motion {
namespace {

using test::SimDriver;
using Steady = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

Strings Names(const SimDriver::Orders& orders) {
  Strings names;
  for (const SimDriver::Order& order : orders)
    names.push_back(std::to_string(order.axis) + " " + order.name);
  return names;
}

double Ms(int64_t us) {
  return us / 1000.0;
}

// How much shorter than asked the controller may see a pulse. The pulse runs from the move's
// write to the stop's, and the stop is never early; but the move itself may reach the
// controller late: a write() on a pty stalls about 3 ms in 1 to 3 % of calls (up to 6 ms,
// docs/performance.md), and on a loaded 2-core machine the simulator's reader may be scheduled
// out for some milliseconds more. A pulse cut at a wrong interval still shows; the last
// milliseconds are bench/pulse_timing's to measure.
constexpr double kLateMoveMs = 20;

// On a line paced at 19200 baud, as a real controller's: the timing includes the line time.
class PulseGuidingSim : public ::testing::Test {
 protected:
  PulseGuidingSim() { state.pulses.CreateTimers(); }

  SimDriver sim{{.simArguments = {"--pace"}}};
  DriverState& state = sim.state();
};

TEST_F(PulseGuidingSim, NoDurationSendsNothing) {
  EXPECT_TRUE(state.pulses.PulseGuideAscom(0, 0, 0, 0));
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(sim.AllOrders().empty());
}

TEST_F(PulseGuidingSim, AsynchronousPulseEndsAboutItsDurationLater) {
  EXPECT_TRUE(state.pulses.PulseGuideAscom(1, 0, 200, 0));
  EXPECT_TRUE(state.pulses.IsPulseGuiding());
  const auto deadline = Steady::now() + std::chrono::seconds(5);
  while (state.pulses.IsPulseGuiding() && Steady::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  // The pulse is over only once its stop went out.
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_EQ(Names(orders), (Strings{"0 ManualMoveD", "0 NominalRate"}));
  // Timed from the move's write to the stop's: as long as asked; the upper bound leaves room
  // for a loaded machine's scheduling of the timer's tick and the stop's write.
  const double lengthMs = Ms(orders[1].us - orders[0].us);
  EXPECT_GE(lengthMs, 200 - kLateMoveMs);
  EXPECT_LE(lengthMs, 500.0);
}

// A correction is a held rate, not a move: a second pulse on the same axis while the first runs
// does not wait for the axis, and its timer restarts with the full period.
TEST_F(PulseGuidingSim, ARepeatedPulseReturnsAtOnceAndRestartsTheTimer) {
  EXPECT_TRUE(state.pulses.PulseGuideAscom(1, 0, 2000, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Steady::now();
  EXPECT_TRUE(state.pulses.PulseGuideAscom(1, 0, 2000, 0));
  const double callMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  EXPECT_LT(callMs, 1000.0);  // the first pulse still has some 1900 ms to run
  ASSERT_TRUE(sim.WaitForActions([](const SimDriver::Orders& o) { return o.size() >= 3; },
                                 std::chrono::seconds(10)));
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_EQ(Names(orders), (Strings{"0 ManualMoveD", "0 ManualMoveD", "0 NominalRate"}));
  EXPECT_GE(Ms(orders[2].us - orders[1].us), 2000 - kLateMoveMs);
}

TEST_F(PulseGuidingSim, SynchronousPulseStopsTheShorterAxisFirst) {
  const auto start = Steady::now();
  state.pulses.PulseGuide(0, 1, 100, 300);
  const double callMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_EQ(Names(orders),
            (Strings{"0 ManualMoveQ", "1 ManualMoveQ", "0 NominalRate", "1 NominalRate"}));
  // Each pulse lasts from its own move to its stop, as the controller received them.
  const double alphaMs = Ms(orders[2].us - orders[0].us);
  const double deltaMs = Ms(orders[3].us - orders[1].us);
  EXPECT_GE(alphaMs, 100 - kLateMoveMs);
  EXPECT_LE(alphaMs, 400.0);
  EXPECT_GE(deltaMs, 300 - kLateMoveMs);
  EXPECT_LE(deltaMs, 600.0);
  EXPECT_GE(callMs, 300.0);
  EXPECT_LE(callMs, 1500.0);
}

TEST_F(PulseGuidingSim, GermanMountTubeWestDoesNotExchangePulses) {
  state.settings.Monture_Allemande = true;
  state.position.SetTubeWest(true);
  EXPECT_TRUE(state.pulses.PulseGuideAscom(0, 0, 0, 30));
  ASSERT_TRUE(sim.WaitForActions([](const SimDriver::Orders& o) { return o.size() >= 2; }));
  EXPECT_EQ(Names(sim.Actions()), (Strings{"1 ManualMoveD", "1 NominalRate"}));
  // The pulse's stop has reached the controller; wait for it to finish on the driver's side
  // too, or the next move would meet a stop in progress and be dropped.
  const auto deadline = Steady::now() + std::chrono::seconds(5);
  while (state.pulses.IsPulseGuiding() && Steady::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  state.pulses.PulseGuide(0, 0, 0, 30);
  EXPECT_EQ(Names(sim.Actions()),
            (Strings{"1 ManualMoveD", "1 NominalRate", "1 ManualMoveD", "1 NominalRate"}));
}

}  // namespace
}  // namespace zelt::motion
