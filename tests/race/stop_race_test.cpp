// Stops that meet waits and timers, on a scripted controller: a stop on another thread (as the
// pulse timers make, or a host that stops from its own thread) against a slew's start on the
// host's thread. Whatever the interleaving, once the stop has returned no move decided before it
// reaches the port. Run natively and under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_state.h"
#include "link/orders.h"
#include "support/scripted_controller.h"

namespace zelt::motion {
namespace {

// Writes after `from` that are MoveSteps orders.
size_t MovesAfter(const test::ScriptedController& driver, size_t from) {
  const auto sends = driver.Sends(true);
  size_t moves = 0;
  for (size_t i = from; i < sends.size(); ++i) moves += sends[i].order == link::MoveSteps;
  return moves;
}

TEST(StopRace, NoMoveDecidedBeforeAStopLeavesAfterIt) {
  std::mt19937 random(22);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    test::ScriptedController driver;
    DriverState& state = *driver.state;
    state.log.SetEnabled(false);
    // Half the rounds start while the axes still move: the slew's orders wait for them, and the
    // controller's StopOrder is what ends that motion.
    const bool moving = round % 2 == 0;
    driver.status = moving ? 0 : 1;
    driver.onWrite = [&](uint8_t order, int) {
      if (order == link::StopOrder) driver.status = 1;
    };
    const OrderTicket ticket = state.axes.Decide();
    const int delayUs = static_cast<int>(random() % 400);
    size_t sendsWhenStopped = 0;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      state.axes.StopAxes(true, true);
      sendsWhenStopped = driver.Sends(true).size();
    });
    state.axes.MoveAxes(1000, 2000, ticket);
    stopper.join();
    EXPECT_EQ(MovesAfter(driver, sendsWhenStopped), 0u);
    if (moving) {
      EXPECT_EQ(MovesAfter(driver, 0), 0u);  // both waited, both dropped
    }
  }
}

}  // namespace
}  // namespace zelt::motion
