// Tests against the simulator program that start threads of their own (so that they run under
// ThreadSanitizer too): concurrent exchanges, and a stop from another thread while a move waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_state.h"
#include "link/commands.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "support/checks.h"
#include "support/sim_driver.h"

namespace zelt {
namespace {

using test::Contains;
using test::SimDriver;
using Strings = std::vector<std::string>;

// Two threads reading the step counters byte by byte: every reply belongs to its own order, so
// both see a plausible counter (the simulator's Delta axis stands still at 0).
TEST(ExchangeWithSimulator, ConcurrentExchangesNeverInterleave) {
  SimDriver::Options options;
  options.logEnabled = false;
  SimDriver sim(options);
  DriverState& state = sim.state();
  std::vector<std::string> failures;
  std::mutex failuresLock;
  auto reader = [&] {
    for (int i = 0; i < 40; ++i) {
      int32_t alpha = 0, delta = 0;
      const int result =
          link::ReadAlphaDeltaEncoder(state.link.exchange(), state.link.Handle(), alpha, delta);
      if (result != 0 || delta != 0) {
        std::lock_guard<std::mutex> g(failuresLock);
        failures.push_back("result " + std::to_string(result) + " delta " + std::to_string(delta));
      }
    }
  };
  std::thread first(reader), second(reader);
  first.join();
  second.join();
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// "<axis> <name>[ <arguments>]" of each action.
Strings Actions(const SimDriver& sim) {
  Strings actions;
  for (const SimDriver::Order& order : sim.Actions())
    actions.push_back(std::to_string(order.axis) + " " + order.name +
                      (order.arguments.empty() ? "" : " " + order.arguments));
  return actions;
}

// A stop that comes while a move waits for its axis drops the move: the host asked for the
// axis to stand still after the one it waited for.
TEST(AxisWaits, AStopWhileAMoveWaitsForItsAxisDropsTheMove) {
  SimDriver sim;
  DriverState& state = sim.state();
  state.axes.MoveAxis(link::kDeltaAxis, 2000000);  // some 40 s at the fast rate
  // The move below waits when the controller is asked for Delta's state after the relative
  // move has gone out.
  const auto deltaPolls = [&] {
    const SimDriver::Orders orders = sim.AllOrders();
    return std::count_if(orders.begin(), orders.end(), [](const SimDriver::Order& o) {
      return o.axis == link::kDeltaAxis && o.name == "StatusQuery";
    });
  };
  const auto pollsBefore = deltaPolls();
  std::thread stopper([&] {
    EXPECT_TRUE(test::SpinUntil([&] { return deltaPolls() >= pollsBefore + 2; }));
    state.axes.StopAxes(false, true);
  });
  state.axes.StartManualMove(0, motion::kSlowPointingSpeed, false);
  stopper.join();
  const Strings actions = Actions(sim);
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions[0], "1 MoveSteps 00 1E 84 80");
  EXPECT_EQ(actions[1], "1 StopOrder");
  EXPECT_FALSE(Contains(actions, "1 ManualMoveG"));
  EXPECT_TRUE(Contains(sim.LogTexts(),
                       "(MoveTelescope) Order dropped: the axis was stopped while it waited"));
}

}  // namespace
}  // namespace zelt
