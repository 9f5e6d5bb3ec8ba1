// Stops on the driver's own axes (scripted controller, fake clock, window timers that tick when
// a wait pumps): a stop that comes inside the wait of a relative move drops every move decided
// before it, on both axes, whichever stop the host uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/driver_state.h"
#include "link/orders.h"
#include "support/checks.h"
#include "support/scripted_controller.h"
#include "timing/connection_timer.h"

namespace zelt {
namespace {

using Strings = std::vector<std::string>;

size_t Moves(const test::ScriptedController& driver) {
  const Strings orders = driver.Orders();
  return static_cast<size_t>(std::count(orders.begin(), orders.end(), "0 p") +
                             std::count(orders.begin(), orders.end(), "1 p"));
}

// The slew's start sends Delta, then Alpha, each once its axis is idle; the host's Stop runs
// inside Delta's wait (a window timer here). Neither move may go out afterwards: Alpha's wait
// used to start a fresh count of stops and send its move.
TEST(Stops, AStopInsideAMoveWaitDropsBothAxesMoves) {
  const struct {
    const char* name;
    std::function<void(DriverState&)> stop;
  } cases[] = {
      {"StopTelescopeEngineDevice_DLL", [](DriverState& s) { s.axes.StopAxes(true, true); }},
      {"StopSlewing_TelescopeSeekerDevice_DLL", [](DriverState& s) { s.slewing->Abort(); }},
      {"Stop_ALL_TelescopeEngineDevice_DLL", [](DriverState& s) { s.axes.StopAllMotion(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedController driver;
    DriverState& state = *driver.state;
    driver.status = 0;  // an earlier motion still runs
    driver.onWrite = [&](uint8_t order, int) {
      if (order == link::StopOrder) driver.status = 1;
    };
    bool stopped = false;
    const uint32_t timer = driver.mainThread.StartTimer(1000, [&] {
      if (stopped) return;
      stopped = true;
      driver.status = 1;  // the motion ends as the host stops
      c.stop(state);
    });
    state.axes.MoveAxes(1000, 2000);
    driver.mainThread.StopTimer(timer);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Moves(driver), 0u);
  }
}

// An axis whose status the controller does not answer does not keep the other from its stop;
// its error reaches the host after both. The other's status is asked once, not three times: a
// dead line must not cost the stop twice as long.
TEST(Stops, AnAxisWhoseStatusIsUnansweredDoesNotKeepTheOtherFromItsStop) {
  const struct {
    const char* name;
    std::function<void(DriverState&)> stop;
  } cases[] = {
      {"StopTelescopeEngineDevice_DLL", [](DriverState& s) { s.axes.StopAxes(true, true); }},
      {"Stop_ALL_TelescopeEngineDevice_DLL", [](DriverState& s) { s.axes.StopAllMotion(); }},
  };
  const auto count = [](const Strings& orders, const char* order) {
    return std::count(orders.begin(), orders.end(), order);
  };
  for (const auto& c : cases) {
    for (const bool deadLine : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (deadLine ? ", dead line" : ""));
      test::ScriptedController driver;
      DriverState& state = *driver.state;
      // Both axes slew at the fast pointing speed; then Alpha's status goes unanswered, or
      // nothing answers at all.
      state.axes.StartManualMove(2, 0, false);
      state.axes.StartManualMove(0, 0, false);
      const size_t before = driver.Orders(true).size();
      driver.status = 0;
      driver.onWrite = [&](uint8_t order, int axis) {
        driver.silent = deadLine || (order == link::StatusQuery && axis == link::kAlphaAxis);
        if (order == link::StopOrder && axis == link::kDeltaAxis) driver.status = 1;
      };
      EXPECT_EQ(test::ErrorOf([&] { c.stop(state); }),
                "Erreur lecture état mouvement ZELT32, pas de réponse !");
      const Strings all = driver.Orders(true);
      const Strings orders(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
      EXPECT_EQ(count(orders, "0 FF"), 9);  // three exchanges of three attempts
      // The other axis: one exchange, three attempts on a dead line.
      EXPECT_EQ(count(orders, "1 FF"), deadLine ? 3 : 1);
      EXPECT_EQ(count(orders, "1 F0"), deadLine ? 0 : 1);
      EXPECT_EQ(count(orders, "0 F0"), 0);
    }
  }
}

}  // namespace
}  // namespace zelt
