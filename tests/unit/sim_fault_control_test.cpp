// The faults armed while the simulator runs: the fault-control file's text, the NAK fault and
// the controller restart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/orders.h"
#include "sim/options.h"
#include "support/sim_wire.h"

namespace zelt::sim {
namespace {

using Bytes = std::vector<uint8_t>;
using test::SimWire;

constexpr int64_t kSecond = 1000000;

TEST(SimFaultControl, TextArmsTheFaultsItNamesAndNothingElse) {
  ArmedFaults armed;
  ASSERT_EQ(ParseFaultControl("--silent-axis 1\n--delay=400  --nak\n", armed), "");
  EXPECT_EQ(armed.faults.silentAxis, 1);
  EXPECT_TRUE(armed.faults.nak);
  EXPECT_FALSE(armed.faults.garble);
  EXPECT_EQ(armed.delayMs, 400);

  // A new text replaces the armed faults as a whole.
  ASSERT_EQ(ParseFaultControl("--hangup-after 3 --restart 17", armed), "");
  EXPECT_EQ(armed.faults, FaultOptions{});
  EXPECT_EQ(armed.delayMs, 0);
  EXPECT_EQ(armed.hangupAfter, 3);
  EXPECT_EQ(armed.restart, "17");
  ASSERT_EQ(ParseFaultControl("", armed), "");
  EXPECT_EQ(armed, ArmedFaults{});

  // What is wrong is told, and the faults in force stay.
  armed.delayMs = 5;
  EXPECT_EQ(ParseFaultControl("--pty /tmp/x", armed), "not a fault option: '--pty'");
  EXPECT_EQ(ParseFaultControl("--partial x", armed), "bad value for --partial: 'x'");
  EXPECT_EQ(ParseFaultControl("--restart", armed), "--restart needs a value");
  EXPECT_EQ(armed.delayMs, 5);
}

TEST(SimFaultControl, NakRefusesFramedOrdersWithoutRunningThemAndAnswersRawOnes) {
  SimWire wire;
  wire.engine().SetFaults({.nak = true});
  const Bytes move = SimWire::Frame(1, {link::MoveSteps, 0, 0, 0x10, 0});
  EXPECT_EQ(wire.Send(move, 0), Bytes{link::kRefused});
  EXPECT_TRUE(wire.exchanges().back().refused);
  EXPECT_EQ(OrderLogLine(wire.exchanges().back()), "0 1 MoveSteps 00 00 10 00 refused");
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, kSecond / 10), Bytes{1}) << "the move never started";

  wire.engine().SetFaults({});
  EXPECT_EQ(wire.Send(move, kSecond), Bytes{link::kAcknowledge});
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, kSecond + kSecond / 100), Bytes{0}) << "moving";
}

// A controller that does not take one order: that order alone is refused, not run; the others
// run. Parked, Alpha refuses to track again while Delta still moves.
TEST(SimFaultControl, NakOrderRefusesThatOrderAlone) {
  ArmedFaults armed;
  ASSERT_EQ(ParseFaultControl("--nak-order StartTracking", armed), "");
  EXPECT_EQ(armed.faults.nakOrder, "StartTracking");
  EXPECT_FALSE(armed.faults.nak);

  SimWire wire;
  ASSERT_EQ(wire.Framed(0, {link::StopTracking}, 0), Bytes{link::kAcknowledge});
  ASSERT_TRUE(wire.model().Snapshot(0).parked);
  wire.engine().SetFaults(armed.faults);
  EXPECT_EQ(wire.Framed(0, {link::StartTracking}, kSecond), Bytes{link::kRefused});
  EXPECT_EQ(OrderLogLine(wire.exchanges().back()), "1000000 0 StartTracking refused");
  EXPECT_TRUE(wire.model().Snapshot(kSecond).parked) << "the refused order did not run";
  EXPECT_EQ(wire.Framed(1, {link::MoveSteps, 0, 0, 0x10, 0}, kSecond), Bytes{link::kAcknowledge});

  wire.engine().SetFaults({});
  EXPECT_EQ(wire.Framed(0, {link::StartTracking}, 2 * kSecond), Bytes{link::kAcknowledge});
  EXPECT_FALSE(wire.model().Snapshot(2 * kSecond).parked);
}

TEST(SimFaultControl, RestartKeepsTheMemoryAndStartsTheCountersFromZero) {
  SimWire wire;
  ControllerModel& model = wire.model();
  // Alpha tracks from power-up; Delta is moved away from 0.
  ASSERT_EQ(wire.Framed(1, {link::MoveSteps, 0, 0, 0x10, 0}, 0), Bytes{link::kAcknowledge});
  ASSERT_EQ(wire.Framed(1, {link::MemoryByteWrite, 21, 1}, 0), Bytes{link::kAcknowledge});
  const int64_t later = 20 * kSecond;
  ASSERT_NE(model.Axis(0).Counter(later), 0);
  ASSERT_NE(model.Axis(1).Counter(later), 0);
  model.PowerCycle(later);
  EXPECT_TRUE(model.TakeChanged());
  EXPECT_EQ(model.Axis(0).Counter(later), 0);
  EXPECT_EQ(model.Axis(1).Counter(later), 0);
  EXPECT_EQ(model.Axis(1).memory()[21], 1) << "the memory survives";
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, later), Bytes{1}) << "the move is gone";
  EXPECT_NE(model.Axis(0).Counter(later + 10 * kSecond), 0) << "Alpha tracks again";
}

}  // namespace
}  // namespace zelt::sim
