// Stops on the driver's own axes (scripted controller, fake clock, window timers that tick when
// a wait pumps): a stop that comes inside the wait of a relative move drops every move decided
// before it, on both axes, whichever stop the host uses.
#include <gtest/gtest.h>

#include <algorithm>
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

// An axis whose status the controller does not answer may be moving: it gets the stop, the
// other axis is still stopped, and the status error reaches the host after both.
TEST(Stops, AnAxisWhoseStatusIsUnansweredIsStoppedAndTheOtherToo) {
  const struct {
    const char* name;
    std::function<void(DriverState&)> stop;
  } cases[] = {
      {"StopTelescopeEngineDevice_DLL", [](DriverState& s) { s.axes.StopAxes(true, true); }},
      {"Stop_ALL_TelescopeEngineDevice_DLL", [](DriverState& s) { s.axes.StopAllMotion(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedController driver;
    DriverState& state = *driver.state;
    // Both axes slew at the fast pointing speed; Alpha's status goes unanswered.
    state.axes.StartManualMove(2, 0, false);
    state.axes.StartManualMove(0, 0, false);
    driver.status = 0;
    driver.onWrite = [&](uint8_t order, int axis) {
      driver.silent = order == link::StatusQuery && axis == link::kAlphaAxis;
      if (order == link::StopOrder && axis == link::kDeltaAxis) driver.status = 1;
    };
    EXPECT_EQ(test::ErrorOf([&] { c.stop(state); }),
              "Erreur lecture état mouvement ZELT32, pas de réponse !");
    const Strings orders = driver.Orders();
    EXPECT_NE(std::find(orders.begin(), orders.end(), "0 F0"), orders.end());
    EXPECT_NE(std::find(orders.begin(), orders.end(), "1 F0"), orders.end());
  }
}

}  // namespace
}  // namespace zelt
