// Manual moves, stops and relative moves against the simulator: what the controller receives,
// byte for byte where it matters, and the log lines of each operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/error.h"
#include "common/numbers.h"
#include "host/driver_state.h"
#include "host/engine_moves.h"
#include "motion/axis_control.h"
#include "support/axis_control_probe.h"
#include "support/checks.h"
#include "support/sim_driver.h"

namespace zelt::motion {
namespace {

using test::SimDriver;
using Strings = std::vector<std::string>;

// The actions as "<axis> <name>[ <arguments>]".
Strings Actions(const SimDriver& sim) {
  // Collects the simulator's actions in order, one string per order, and fails the test for any
  // order the simulator left unanswered, so a dropped reply cannot hide behind a matching name.
  Strings actions;
  for (const SimDriver::Order& order : sim.Actions()) {
    EXPECT_TRUE(order.answered) << order.name;
    actions.push_back(std::to_string(order.axis) + " " + order.name +
                      (order.arguments.empty() ? "" : " " + order.arguments));
  }
  return actions;
}

// What MoveEngineDevice_DLL and MoveOffsetDirectADEngineDevice_DLL do, on this state.
using host::MoveEngine;
using host::MoveOffsetDirectAD;

using test::Contains;

// True when the driver's log shows these bytes written in one exchange.
bool Sent(const SimDriver& sim, const std::string& hexBytes) {
  // The table's byte strings begin with a space, so the pattern reads "sent[ 0x..." exactly as the
  // driver logs it. A match anywhere in any log line counts.
  const std::string wanted = "sent[" + hexBytes + "]";
  const Strings lines = sim.LogTexts();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(wanted) != std::string::npos;
  });
}

// One manual move: the direction and speed given to MoveEngine, the axis and order name expected,
// and the bytes expected in the driver's log. In the table, directions 0 and 1 drive axis 1, and
// directions 2 and 3 drive axis 0.
struct TableCase {
  uint8_t direction;
  uint8_t speed;
  int axis;
  const char* order;
  const char* bytes;
};

// Lets gtest name a case by its order and axis in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.order << " to axis " << c.axis;
}

class ManualMoveTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ManualMoveTable, SendsTheOrderOfItsDirectionAndSpeed) {
  const TableCase& c = GetParam();
  SimDriver sim;
  DriverState& state = sim.state();
  // Seeds both recorded speeds with 7, a value no table row uses, so the test can see that only
  // the moved axis's record changes.
  test::AxisControlProbe::SetMoveSpeeds(state.axes, {7, 7});
  MoveEngine(state, c.direction, c.speed);
  EXPECT_EQ(Actions(sim), Strings{std::to_string(c.axis) + " " + c.order});
  EXPECT_TRUE(Sent(sim, c.bytes)) << c.bytes;
  // The recorded speed of the moved axis becomes the requested one; the other axis keeps the
  // seeded 7.
  EXPECT_EQ(state.axes.MoveSpeedState()[c.axis], c.speed);
  EXPECT_EQ(state.axes.MoveSpeedState()[1 - c.axis], 7);
  const Strings log = sim.LogTexts();
  EXPECT_TRUE(Contains(log, "(MoveTelescope) Move_Telescope start"));
  EXPECT_TRUE(Contains(log, "(MoveTelescope) Move_Telescope end"));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ManualMoveTable,
    ::testing::Values(
        TableCase{0, 0, 1, "ManualMoveX", " 0xE1 0x58 0x00 0x00 0x00 0x00 0x00 0x00 0x39"},
        TableCase{0, 1, 1, "ManualMoveG", " 0xE1 0x47 0x00 0x00 0x00 0x00 0x00 0x00 0x28"},
        TableCase{0, 2, 1, "ManualMoveD", " 0xE1 0x44 0x00 0x00 0x00 0x00 0x00 0x00 0x25"},
        TableCase{1, 0, 1, "ManualMoveW", " 0xE1 0x57 0x00 0x00 0x00 0x00 0x00 0x00 0x38"},
        TableCase{1, 1, 1, "ManualMoveF", " 0xE1 0x46 0x00 0x00 0x00 0x00 0x00 0x00 0x27"},
        TableCase{1, 2, 1, "ManualMoveQ", " 0xE1 0x51 0x00 0x00 0x00 0x00 0x00 0x00 0x32"},
        TableCase{2, 0, 0, "ManualMoveW", " 0xE0 0x57 0x00 0x00 0x00 0x00 0x00 0x00 0x37"},
        TableCase{2, 1, 0, "ManualMoveF", " 0xE0 0x46 0x00 0x00 0x00 0x00 0x00 0x00 0x26"},
        TableCase{2, 2, 0, "ManualMoveQ", " 0xE0 0x51 0x00 0x00 0x00 0x00 0x00 0x00 0x31"},
        TableCase{3, 0, 0, "ManualMoveX", " 0xE0 0x58 0x00 0x00 0x00 0x00 0x00 0x00 0x38"},
        TableCase{3, 1, 0, "ManualMoveG", " 0xE0 0x47 0x00 0x00 0x00 0x00 0x00 0x00 0x27"},
        TableCase{3, 2, 0, "ManualMoveD", " 0xE0 0x44 0x00 0x00 0x00 0x00 0x00 0x00 0x24"}),
    [](const ::testing::TestParamInfo<TableCase>& info) {
      // Each direction and speed pair appears once in the table, so these names are unique as
      // gtest requires.
      return "Direction" + std::to_string(info.param.direction) + "Speed" +
             std::to_string(info.param.speed);
    });

TEST(Moves, GermanMountWithTubeWestExchangesOnlyTheDeltaButtons) {
  struct Case {
    bool german;
    bool tubeWest;
    uint8_t direction;
    const char* expected;
  };
  // With a German mount and the tube west, directions 0 and 1 send F and G in place of G and F.
  // Directions 2 and 3 on axis 0 are unchanged. An east tube, or a fork mount with the flag set,
  // keeps the usual order.
  const Case cases[] = {
      {true, true, 0, "1 ManualMoveF"},  {true, true, 1, "1 ManualMoveG"},
      {true, true, 2, "0 ManualMoveF"},  {true, true, 3, "0 ManualMoveG"},
      {true, false, 0, "1 ManualMoveG"}, {false, true, 0, "1 ManualMoveG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.german << c.tubeWest << int(c.direction));
    SimDriver sim;
    sim.state().settings.Monture_Allemande = c.german;
    sim.state().position.SetTubeWest(c.tubeWest);
    MoveEngine(sim.state(), c.direction, kSlowPointingSpeed);
    EXPECT_EQ(Actions(sim), Strings{c.expected});
  }
}

TEST(Moves, UnknownDirectionOrSpeedSendsNothing) {
  SimDriver sim;
  DriverState& state = sim.state();
  // Distinct recorded speeds {1, 2} show that a rejected call does not overwrite either axis's
  // record.
  test::AxisControlProbe::SetMoveSpeeds(state.axes, {1, 2});
  // Direction 4, speed 3 and 255 lie outside the table's 0 to 3 and 0 to 2: none of them sends an
  // order, not even a status query.
  MoveEngine(state, 4, 0);
  MoveEngine(state, 0, 3);
  MoveEngine(state, 255, 255);
  EXPECT_TRUE(sim.AllOrders().empty());
  EXPECT_EQ(state.axes.MoveSpeedState(), (std::array<uint8_t, 2>{1, 2}));
}

TEST(Stops, RecordedSpeedDecidesHowAnAxisStops) {
  struct Case {
    const char* name;
    std::array<uint8_t, 2> speeds;
    std::function<void(DriverState&)> before;
    bool stopAlpha, stopDelta;
    Strings expected;
    int stoppedAxis = -1;  // an axis the stop waited for
  };
  // Idle axes last recorded at speed 2 get NominalRate. Speeds 0 and 1, or an unknown value, send
  // nothing. A slow pointing move is ended by StopOrder, and a correction move is ended by
  // NominalRate.
  const Case cases[] = {
      {"idle axes last at the correction speed",
       {2, 2},
       {},
       true,
       true,
       {"0 NominalRate", "1 NominalRate"}},
      {"idle axes last at pointing speeds", {0, 1}, {}, true, true, {}},
      {"unknown recorded speed", {5, 9}, {}, true, true, {}},
      {"only the axis asked for", {2, 2}, {}, false, true, {"1 NominalRate"}},
      {"a slow pointing move",
       {0, 0},
       [](DriverState& s) { MoveEngine(s, 0, kSlowPointingSpeed); },
       false,
       true,
       {"1 ManualMoveG", "1 StopOrder"},
       1},
      {"a correction move",
       {0, 0},
       [](DriverState& s) { MoveEngine(s, 3, kCorrectionSpeed); },
       true,
       false,
       {"0 ManualMoveD", "0 NominalRate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimDriver sim;
    DriverState& state = sim.state();
    test::AxisControlProbe::SetMoveSpeeds(state.axes, c.speeds);
    if (c.before) c.before(state);
    state.axes.StopAxes(c.stopAlpha, c.stopDelta);
    EXPECT_EQ(Actions(sim), c.expected);
    // A stop by StopOrder returns once the axis is idle.
    if (c.stoppedAxis >= 0) {
      EXPECT_FALSE(state.axes.AxisMoving(c.stoppedAxis));
    }
    // Whatever path the stop took, the pending-stop count is back to zero when StopAxes returns.
    EXPECT_EQ(state.axes.StopPending(), 0);
    const Strings log = sim.LogTexts();
    EXPECT_TRUE(Contains(log, "(STOPTelescope) Stop_Telescope start"));
    EXPECT_TRUE(Contains(log, "(STOPTelescope) Stop_Telescope end"));
  }
}

TEST(Stops, StopAllEndsTrackingAndDeltaRate) {
  SimDriver sim;
  // Halting sends StopTracking to Alpha and a zero rate to Delta, in that order.
  sim.state().axes.HaltTracking();
  EXPECT_EQ(Actions(sim), (Strings{"0 StopTracking", "1 SetRate 00 00 00 00 00"}));
  const Strings log = sim.LogTexts();
  EXPECT_TRUE(Contains(log, "(STOP_ALL_Telescope) Enter"));
  EXPECT_TRUE(Contains(log, "(STOP_ALL_Telescope) Done, telescope stopped !"));
}

TEST(Stops, SilentControllerRaisesAndReleasesTheStopCount) {
  SimDriver::Options options;
  options.simArguments = {"--silent-axis", "1"};
  options.readTimeoutMs = 100;
  SimDriver sim(options);
  DriverState& state = sim.state();
  // A recorded speed of 0 makes a Delta stop wait for the axis's status, which the silent axis
  // never gives.
  test::AxisControlProbe::SetMoveSpeeds(state.axes, {0, 0});
  try {
    state.axes.StopAxes(false, true);
    ADD_FAILURE() << "no error";
  } catch (const DriverError& e) {
    EXPECT_STREQ(e.what(), kNoStatusText);
  }
  // The count is released even though the stop threw, so a later move is not treated as racing a
  // stop.
  EXPECT_EQ(state.axes.StopPending(), 0);
  // Three status exchanges of three attempts each, then the error.
  int unanswered = 0;
  for (const SimDriver::Order& order : sim.AllOrders())
    unanswered += order.axis == 1 && order.name == "StatusQuery" && !order.answered;
  EXPECT_EQ(unanswered, 9);
  // A move is not mistaken for one racing a stop afterwards.
  MoveEngine(state, 3, kCorrectionSpeed);
  // The Alpha move goes through untouched: nothing from the failed stop appears among the actions.
  EXPECT_EQ(Actions(sim), Strings{"0 ManualMoveD"});
  try {
    // Direction 0 drives Delta, the silent axis, so this move fails on the missing status.
    MoveEngine(state, 0, kCorrectionSpeed);
    ADD_FAILURE() << "no error";
  } catch (const DriverError& e) {
    EXPECT_STREQ(e.what(), kNoStatusText);
  }
}

TEST(RelativeMoves, StepMovesOfOneAxisAndBoth) {
  SimDriver sim;
  DriverState& state = sim.state();
  // The expected bytes carry 300 as 0x01 0x2C.
  state.axes.MoveAxis(1, -300);
  EXPECT_TRUE(Sent(sim, " 0xE1 0x70 0x00 0x00 0x01 0x2C 0x00 0x10 0x0E"));
  state.axes.MoveAxis(0, 0);
  // Delta goes first; each waits until its axis has finished the previous move.
  state.axes.MoveAxes(100, -2000);
  // MoveAxis(0, 0) sends nothing. Negative counts carry 80 in the first argument byte: -300 gives
  // 80 00 01 2C, -2000 gives 80 00 07 D0, and 100 gives 00 00 00 64. Delta is moved before Alpha.
  EXPECT_EQ(Actions(sim), (Strings{"1 MoveSteps 80 00 01 2C", "1 MoveSteps 80 00 07 D0",
                                   "0 MoveSteps 00 00 00 64"}));
  const Strings log = sim.LogTexts();
  Strings moveLines;
  // Keeps only the lines of the two move operations, matched by prefix at the start of the line,
  // so start and end lines can be checked in order.
  for (const std::string& line : log)
    if (line.rfind("(TelescopeMove", 0) == 0) moveLines.push_back(line);
  EXPECT_EQ(
      moveLines,
      (Strings{
          "(TelescopeMoveAxe) TelescopeMoveAxe 1 -300", "(TelescopeMoveAxe) End TelescopeMoveAxe",
          "(TelescopeMoveAxe) TelescopeMoveAxe 0 0", "(TelescopeMoveAxe) End TelescopeMoveAxe",
          "(TelescopeMove) TelescopeMove 100 -2000", "(TelescopeMoveAxe) TelescopeMoveAxe 1 -2000",
          "(TelescopeMoveAxe) End TelescopeMoveAxe", "(TelescopeMoveAxe) TelescopeMoveAxe 0 100",
          "(TelescopeMoveAxe) End TelescopeMoveAxe", "(TelescopeMove) End TelescopeMove"}));
}

TEST(RelativeMoves, OffsetsByAngleAndBySteps) {
  SimDriver sim;
  DriverState& state = sim.state();
  // One microstep in radians at the simulator's resolution, so offsets can be given as whole or
  // fractional steps.
  const double step = kTwoPi / SimDriver::kResolution;
  // 0.4 step rounds to nothing.
  MoveOffsetDirectAD(state, 1000.3 * step, -0.4 * step);
  state.axes.MoveOffsetSteps(0, -5, "MoveOffsetDirectStep");
  MoveOffsetDirectAD(state, -3 * step, 7 * step);
  // 1000.3 steps rounds to 1000 (03 E8). Zero steps on an axis sends no order for that axis, which
  // is why there are four actions from three calls.
  EXPECT_EQ(Actions(sim), (Strings{"0 MoveSteps 00 00 03 E8", "1 MoveSteps 80 00 00 05",
                                   "0 MoveSteps 80 00 00 03", "1 MoveSteps 00 00 00 07"}));
}

// A controller that refuses the move leaves the mount where it was: the move must not pass for
// one, or the slew or park that sent it would report success.
TEST(RelativeMoves, ARefusedMoveRaisesNamingTheAxis) {
  SimDriver::Options options;
  options.simArguments = {"--nak"};
  SimDriver sim(options);
  DriverState& state = sim.state();
  // Each case moves just one axis, so the refusal must name that axis: Alpha for +100 steps and
  // Delta for -40.
  for (const auto& [alpha, delta, axis] : {std::tuple{100, 0, "Alpha"}, {0, -40, "Delta"}}) {
    try {
      state.axes.MoveOffsetSteps(alpha, delta, "MoveOffsetDirectStep");
      ADD_FAILURE() << "no error for " << axis;
    } catch (const DriverError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Erreur ZELT32, l'axe " + std::string(axis) + " a refusé l'ordre de déplacement !");
    }
  }
}

}  // namespace
}  // namespace zelt::motion

namespace zelt::motion {
namespace {

// An axis that keeps answering "moving" (here every idle 1 arrives as 0) does not hang an
// order: the wait ends at the axis's bound with an error naming the axis.
TEST(AxisWaits, AnAxisThatNeverComesToRestEndsTheWaitWithAnError) {
  SimDriver sim({.simArguments = {"--garble"}, .readTimeoutMs = 200});
  DriverState& state = sim.state();
  // Short wait bounds, so each of the three orders gives up after a fraction of a second.
  state.axes.SetWaitBounds(300, 300);
  // A manual move, a step move and a halt all begin with Alpha and must all fail the same way.
  for (const auto& order : std::vector<std::function<void()>>{
           [&] { state.axes.StartManualMove(3, kSlowPointingSpeed, false); },
           [&] { state.axes.MoveAxis(link::kAlphaAxis, 1000); },
           [&] { state.axes.HaltTracking(); }}) {
    try {
      order();
      ADD_FAILURE() << "no error";
    } catch (const DriverError& e) {
      EXPECT_STREQ(e.what(), "Erreur ZELT32, l'axe Alpha est toujours en mouvement !");
    }
  }
  // No order was sent as an action: each one waits for the axis to rest before sending, and that
  // wait is where it fails.
  EXPECT_TRUE(Actions(sim).empty());
}

}  // namespace
}  // namespace zelt::motion
