// The connection against the simulator program on a pty mapped as COM1: found by the search or
// on its fixed port, refused for an old firmware, parked, polled, silent, unplugged, closed and
// connected again.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>

#include "common/error.h"
#include "common/numbers.h"
#include "connection/connection.h"
#include "link/framed_orders.h"
#include "support/checks.h"
#include "support/sim_driver.h"

namespace zelt::connection {
namespace {

using test::SimDriver;

SimDriver::Options Unopened(std::vector<std::string> simArguments = {}) {
  SimDriver::Options options;
  options.openPort = false;
  options.simArguments = std::move(simArguments);
  return options;
}

void Configure(SimDriver& sim, bool search) {
  auto store = sim.settingsStore().Open();
  store->WriteInteger("Port", 1);
  store->WriteBool("FindAutoPort", search);
  store->WriteBool("LogEnabled", true);
  store->WriteFloat("LastAlpha", 2.0);
  store->WriteFloat("LastDelta", 0.4);
}

bool Start(SimDriver& sim) {
  int32_t interval = 0;
  return sim.state().connection.StartUp(interval, 0, 0.8, 0.1);
}

using test::UpdateError;

TEST(ConnectionWithSimulator, SearchAndFixedPortBothConnectPollCloseAndReconnect) {
  for (bool search : {true, false}) {
    SCOPED_TRACE(search ? "search" : "fixed port");
    SimDriver sim(Unopened());
    Configure(sim, search);
    ASSERT_TRUE(Start(sim));
    Connection& connection = sim.state().connection;
    for (int i = 0; i < 2; ++i) {
      sim.state().clock.Sleep(300);
      ASSERT_TRUE(connection.UpdatePosition());
    }
    // The simulator tracks: the star stays where the calibration put it.
    EXPECT_NEAR(sim.state().position.Position().Alpha, 2.0, 1e-4);
    EXPECT_NEAR(sim.state().position.Position().Delta, 0.4, 1e-6);
    connection.Shutdown();
    EXPECT_FALSE(connection.IsOpen());
    // Connected again after the close.
    ASSERT_TRUE(Start(sim));
    EXPECT_TRUE(connection.UpdatePosition());
  }
}

// A guiding pulse is a held rate, not a move: the periodic update goes on during it, and the
// position moves by what the correction rate adds and no more.
TEST(ConnectionWithSimulator, ThePeriodicUpdateRunsDuringAGuidingPulse) {
  SimDriver sim(Unopened());
  Configure(sim, false);
  ASSERT_TRUE(Start(sim));
  DriverState& state = sim.state();
  const double alphaBefore = state.position.Position().Alpha;
  // Three polls 300 ms apart take about a second; the pulse's 4 s leave a loaded machine three
  // seconds of scheduling before the pulse could end under them.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(state.pulses.PulseGuideAscom(1, 0, 4000, 0));
  for (int i = 0; i < 3; ++i) {
    sim.state().clock.Sleep(300);
    ASSERT_TRUE(state.pulses.IsPulseGuiding());
    ASSERT_TRUE(state.connection.UpdatePosition());
  }
  const double elapsedS =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The correction rate (the controller's, reconciled into the settings at the start-up) adds
  // to tracking for at most the time elapsed and at least the 0.9 s slept (its ramp is a few
  // milliseconds at so low a rate). The reading pairs counters read at one moment with the
  // sidereal time of another: 0.2 s of sidereal motion covers that gap on a loaded machine. Two
  // counter steps for the reads' rounding.
  const SpeedRecord& v = state.settings.SpeedIntZELT;
  const double radiansPerSecond = std::abs(v.V_Corr_P_AD) * kTwoPi / v.Resol_AD;
  const double step = kTwoPi / v.Resol_AD;
  const double readingGap = 0.2 * kTwoPi / 86164.0905;
  const double moved = std::abs(state.position.Position().Alpha - alphaBefore);
  EXPECT_LE(moved, radiansPerSecond * elapsedS + readingGap + 2 * step);
  EXPECT_GE(moved, radiansPerSecond * 0.9 - readingGap);
  EXPECT_EQ(UpdateError(state.connection), "");
  state.connection.Shutdown();
}

TEST(ConnectionWithSimulator, AnOldFirmwareIsRefusedAfterTheVersionReads) {
  SimDriver sim(Unopened({"--version", "ZELT32 V1.0.12"}));
  Configure(sim, false);
  EXPECT_FALSE(Start(sim));
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_FALSE(orders.empty());
  for (const SimDriver::Order& order : orders) EXPECT_EQ(order.name, "VersionQuery");
  EXPECT_FALSE(sim.state().connection.IsOpen());
}

TEST(ConnectionWithSimulator, AParkedControllerIsSeenAtStartup) {
  SimDriver sim(Unopened());
  Configure(sim, false);
  ASSERT_TRUE(sim.state().connection.Open(1));
  sim.state().link.Send(link::framed::StopTracking(), link::kAlphaAxis);
  sim.state().connection.Close();
  ASSERT_TRUE(Start(sim));
  EXPECT_TRUE(sim.state().park.Parked());
}

TEST(ConnectionWithSimulator, ASilentControllerStopsTheTimersAndTheCloseWorks) {
  SimDriver sim(Unopened());
  Configure(sim, false);
  sim.settingsStore().Open()->WriteInteger("TimeOutMs_ConnectionsRead", 200);
  ASSERT_TRUE(Start(sim));
  Connection& connection = sim.state().connection;
  sim.state().backlashTimer.Timer()->SetEnabled(true);
  sim.Signal(SIGSTOP);
  EXPECT_EQ(UpdateError(connection), std::string(kUpdateErrorPrefix) + kPortSilentText);
  EXPECT_FALSE(sim.state().backlashTimer.Running());
  sim.Signal(SIGCONT);
  connection.Shutdown();
  EXPECT_FALSE(connection.IsOpen());
}

TEST(ConnectionWithSimulator, AControllerUnpluggedMidConnectionIsReportedAndClosed) {
  SimDriver sim(Unopened());
  Configure(sim, false);
  ASSERT_TRUE(Start(sim));
  Connection& connection = sim.state().connection;
  ASSERT_TRUE(connection.UpdatePosition());
  sim.StopSimulator();
  const std::string error = UpdateError(connection);
  EXPECT_EQ(error.rfind(kUpdateErrorPrefix, 0), 0u) << error;
  connection.Shutdown();
  EXPECT_FALSE(connection.IsOpen());
}

}  // namespace
}  // namespace zelt::connection
