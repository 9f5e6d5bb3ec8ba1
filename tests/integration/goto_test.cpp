// GoTo and park against the simulator: from a known calibration, the slew code moves the
// simulated axes and the tube lands on the target, for fork and German mounts, both hemispheres
// and every combination of the two direction settings. The landing is judged by the simulator's
// own counters through the test's own geometry (support/sim_truth.h), so that a sign error made
// both in reading the counters and in planning cannot pass; the position the driver reports must
// agree too. The simulator's pointing rate is raised so that a meridian flip (half a turn) stays
// short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "host/driver_state.h"
#include "link/commands.h"
#include "link/framed_orders.h"
#include "link/replies.h"
#include "pointing/park_execution.h"
#include "pointing/slew_execution.h"
#include "position/sidereal.h"
#include "support/checks.h"
#include "support/sim_driver.h"
#include "support/sim_truth.h"

namespace zelt::pointing {
namespace {

using test::SimDriver;

constexpr double kLongitude = 0.1;
constexpr double kArcsecPerRadian = 180 * 3600 / kPi;
constexpr double kFastRate = 400000;  // microsteps per second: timer 200
constexpr uint32_t kBoundMs = 60000;
// How far the tube may truly land from the target. The driver pairs each counter reading with
// its clock at one end of the reading (after it at the calibration, before it at an update), so
// its sky position lags by the sky's turn during a reading, 15" a second: a few arc seconds
// here, more on a loaded machine. A quarter of the 120" precision the driver reports to the
// host leaves two seconds of such lag; a sign error in either axis misses by twice the move, at
// least 4000" in these tables.
constexpr double kTrueBoundArcsec = 30;

bool Send(DriverState& state, const link::FramedOrder& order, int axis) {
  std::string reply;
  return link::SendCommand(state.link.exchange(), state.link.Handle(), order,
                           static_cast<uint8_t>(axis), reply);
}

// A faster pointing rate and the steepest ramp on both axes, and the same rates in the settings.
void Quicken(DriverState& state) {
  for (int axis : {0, 1}) {
    ASSERT_TRUE(Send(state, link::framed::MemoryLongWrite(16, 200), axis));
    ASSERT_TRUE(Send(state, link::framed::MemoryByteWrite(20, 3), axis));
  }
  state.settings.SpeedIntZELT.V_Point_R_AD = state.settings.SpeedIntZELT.V_Point_R_DEC = kFastRate;
}

void SetDirections(DriverState& state, bool dirAd, bool dirDec) {
  ASSERT_TRUE(Send(state, link::framed::MemoryByteWrite(21, dirAd ? 1 : 0), 0));
  ASSERT_TRUE(Send(state, link::framed::MemoryByteWrite(21, dirDec ? 1 : 0), 1));
  state.settings.SpeedIntZELT.DIR_AD = dirAd;
  state.settings.SpeedIntZELT.DIR_DEC = dirDec;
}

double RaAt(DriverState& state, double hourAngle) {
  double ra = position::SiderealAngleNow(state.clock, kLongitude) - hourAngle;
  position::NormalizeAngle(ra);
  return ra;
}

double ArcsecBetween(double ra0, double dec0, double ra1, double dec1) {
  return test::ArcsecBetween({ra0, dec0}, {ra1, dec1});
}

// The simulator's snapshot once both axes rest (the last order may have been sent while a ramp
// ended): fails the test when none comes.
test::SimTruth TruthAtRest(SimDriver& sim, DriverState& state) {
  std::optional<test::SimTruth> truth;
  const bool rest = test::SpinUntil([&] {
    truth = sim.Truth();
    if (truth && truth->AtRest()) return true;
    state.connection.UpdatePosition();  // one more order, one more snapshot
    return false;
  });
  EXPECT_TRUE(rest) << "the simulator's axes never came to rest";
  return truth.value_or(test::SimTruth{});
}

// Waits for the slew's end while polling the position as a host does (here twice a second: the
// test's fast rate turns an axis by nearly a tenth of a turn a second, the jump check's limit).
void WaitForTheSlew(DriverState& state) {
  int rounds = 0;
  ASSERT_EQ(state.waiter.WaitWhile("goto test",
                                   [&] {
                                     if (++rounds % 25 == 0) state.connection.UpdatePosition();
                                     return state.slewing->Slewing();
                                   },
                                   {kBoundMs, {}}),
            timing::WaitEnd::Done);
}

void Site(DriverState& state, bool german, double latitude) {
  SettingsRecords& s = state.settings;
  s.Monture_Allemande = german;
  s.Latitude = latitude;
  s.Longitude = kLongitude;
  MountGeometry& g = s.geometry;
  g.Angle_horaire_critique_Est = -1.0;
  g.Angle_horaire_critique_Ouest = 1.0;
  g.Declinaison_Critique_Est = g.Declinaison_Critique_Ouest = 0.2 * (latitude < 0 ? -1 : 1);
  g.Angle_horaire_Retournement = 0;
  g.Rayon_minimal = 0.01;
  g.Retournement_Autorise = true;
}

struct GotoCase {
  double h0, dec0;  // calibrated start: hour angle, declination
  double h1, dec1;  // target
  bool passageInterdit;
};

struct Landing {
  double trueError;      // arc seconds between the target and where the tube truly points
  double reportedError;  // the same for the position the driver reports
  bool tubeOverThePole;  // where the counters truly put the tube
};

// Calibrates on the start (the driver, and the judge on the simulator's counters at that
// moment), slews to the target and judges the landing. `alphaByte`, `deltaByte`: the direction
// bytes SetDirections wrote to the controller.
Landing Goto(SimDriver& sim, const GotoCase& c, bool alphaByte, bool deltaByte) {
  DriverState& state = sim.state();
  test::TruthJudge judge(SimDriver::kResolution, alphaByte, deltaByte);
  state.settings.geometry.Passage_Interdit = c.passageInterdit;
  const bool tubeWest = state.settings.Monture_Allemande && c.h0 < 0;
  state.position.SetTubeWest(tubeWest);
  const double ra0 = RaAt(state, c.h0);
  state.connection.Calibrate(ra0, c.dec0);
  judge.Calibrate(TruthAtRest(sim, state), ra0, c.dec0, c.h0, tubeWest);
  double ra = RaAt(state, c.h1);
  const double targetRa = ra;
  EXPECT_EQ(state.slewing->Start(ra, c.dec1, state.settings.Latitude, kLongitude),
            SlewStart::Started);
  WaitForTheSlew(state);
  EXPECT_TRUE(state.connection.UpdatePosition());
  const position::PositionRecord at = state.position.Position();
  const test::SkyPoint truly = judge.Pointing(TruthAtRest(sim, state));
  return {test::ArcsecBetween(truly, {targetRa, c.dec1}),
          ArcsecBetween(at.Alpha, at.Delta, targetRa, c.dec1), truly.tubeOverThePole};
}

struct MountCase {
  bool german;
  double sigma;  // +1 north, -1 south
};

void PrintTo(const MountCase& m, std::ostream* out) {
  *out << (m.german ? "German" : "fork") << (m.sigma > 0 ? " north" : " south");
}

class GotoTable : public ::testing::TestWithParam<MountCase> {};

SimDriver::Options TruthOptions() {
  SimDriver::Options options;
  options.truth = true;
  return options;
}

// Both pointing rules of the fork mount (the anti-meridian rule on two of the four direction
// combinations), the German mount without and with a flip, all four combinations of DIR_AD and
// DIR_DEC. Moves of about a degree, and one flip (half a turn) per hemisphere.
TEST_P(GotoTable, LandsOnTheTargetForEveryDirectionCombination) {
  const bool german = GetParam().german;
  const double sigma = GetParam().sigma;
  double worst = 0;
  std::string worstCase;
  SimDriver sim(TruthOptions());
  DriverState& state = sim.state();
  Quicken(state);
  Site(state, german, 0.8 * sigma);
  for (int combination = 0; combination < 4; ++combination) {
    const bool dirAd = combination & 1;
    const bool dirDec = combination & 2;
    SetDirections(state, dirAd, dirDec);
    std::vector<std::pair<std::string, GotoCase>> cases;
    if (!german) {
      // Declination lowered (Alpha first, Delta from the delay timer), then raised.
      cases.push_back({"fork lower", {0.2, 0.3 * sigma, 0.22, 0.29 * sigma, combination >= 2}});
      cases.push_back({"fork raise", {0.22, 0.29 * sigma, 0.2, 0.31 * sigma, combination < 2}});
    } else {
      cases.push_back({"german", {-0.3, 0.4 * sigma, -0.28, 0.42 * sigma, false}});
      // Across Angle_horaire_Retournement: the tube goes to the other side of the pier.
      if (combination == (sigma > 0 ? 0 : 3))
        cases.push_back({"german flip", {-0.01, 1.2 * sigma, 0.01, 1.19 * sigma, false}});
    }
    for (const auto& [name, c] : cases) {
      const std::string label =
          name + " DIR_AD=" + std::to_string(dirAd) + " DIR_DEC=" + std::to_string(dirDec);
      const Landing landing = Goto(sim, c, dirAd, dirDec);
      const double error = landing.trueError;
      EXPECT_LT(error, kTrueBoundArcsec) << label;
      EXPECT_LT(landing.reportedError, 5.0) << label;
      // The side: kept, or changed by the flip, truly and as the driver reads it.
      if (german) {
        EXPECT_EQ(landing.tubeOverThePole, name == "german") << label;
        EXPECT_EQ(state.position.TubeWest(), name == "german") << label;
      }
      if (error > worst) {
        worst = error;
        worstCase = label;
      }
    }
  }
  std::printf("[ GOTO     ] %s %s: worst true error %.3f arcsec (%s)\n", german ? "German" : "fork",
              sigma > 0 ? "north" : "south", worst, worstCase.c_str());
}

INSTANTIATE_TEST_SUITE_P(Mounts, GotoTable,
                         ::testing::Values(MountCase{false, 1}, MountCase{false, -1},
                                           MountCase{true, 1}, MountCase{true, -1}),
                         [](const ::testing::TestParamInfo<MountCase>& info) {
                           return std::string(info.param.german ? "German" : "Fork") +
                                  (info.param.sigma > 0 ? "North" : "South");
                         });

// Park in three slews, the controller left parked, the position reported from there, and
// unpark with tracking on again.
// A GoTo asked while an axis still runs a manual move at the pointing speed (which never ends by
// itself) stops it, plans from where the mount then rests, and lands as a GoTo from rest does.
TEST(Goto, AGotoAskedWhileAnAxisMovesLandsOnTheTarget) {
  SimDriver sim(TruthOptions());
  DriverState& state = sim.state();
  Quicken(state);
  Site(state, false, 0.8);
  test::TruthJudge judge(SimDriver::kResolution, false, false);
  const double ra0 = RaAt(state, -0.3);
  state.connection.Calibrate(ra0, 0.5);
  judge.Calibrate(TruthAtRest(sim, state), ra0, 0.5, -0.3, false);
  state.axes.StartManualMove(3, 0, false);  // Alpha at the fast pointing speed
  state.waiter.WaitWhile("goto test", [] { return true; }, {300, {}});
  ASSERT_TRUE(state.axes.AxisMoving(0));
  double ra = RaAt(state, 0.2);
  const double targetRa = ra;
  ASSERT_EQ(state.slewing->Start(ra, 0.6, state.settings.Latitude, kLongitude), SlewStart::Started);
  WaitForTheSlew(state);
  ASSERT_TRUE(state.connection.UpdatePosition());
  const position::PositionRecord at = state.position.Position();
  EXPECT_LT(ArcsecBetween(at.Alpha, at.Delta, targetRa, 0.6), 5.0);
  EXPECT_LT(test::ArcsecBetween(judge.Pointing(TruthAtRest(sim, state)), {targetRa, 0.6}),
            kTrueBoundArcsec);
}

TEST(Goto, ParkThenReconnectThenUnpark) {
  SimDriver sim(TruthOptions());
  DriverState& state = sim.state();
  Quicken(state);
  Site(state, false, 0.8);
  state.settings.backlash.Backlash_Activated = true;  // kept off during the park
  test::TruthJudge judge(SimDriver::kResolution, false, false);
  const double ra0 = RaAt(state, 0.25);
  state.connection.Calibrate(ra0, 0.35);
  judge.Calibrate(TruthAtRest(sim, state), ra0, 0.35, 0.25, false);

  const double parkHourAngle = 0.3;
  const double parkDec = 0.4;
  ASSERT_TRUE(state.parking->Park(parkHourAngle, parkDec));
  EXPECT_FALSE(state.settings.backlash.Backlash_Activated);
  ASSERT_EQ(
      state.waiter.WaitWhile("park test", [&] { return state.park.Parking(); }, {kBoundMs, {}}),
      timing::WaitEnd::Done);
  EXPECT_TRUE(state.park.Parked());
  EXPECT_TRUE(state.settings.backlash.Backlash_Activated);
  ASSERT_TRUE(state.connection.UpdatePosition());
  position::PositionRecord at = state.position.Position();
  const double hourAngleError =
      std::fabs(static_cast<double>(position::HourAngle(state.clock, kLongitude, at.Alpha)) -
                parkHourAngle) *
      kArcsecPerRadian;
  const double decError = std::fabs(at.Delta - parkDec) * kArcsecPerRadian;
  EXPECT_LT(hourAngleError, 5.0);
  EXPECT_LT(decError, 5.0);
  // Where the simulator's counters truly hold the tube, tracking stopped.
  const test::SimTruth parked = TruthAtRest(sim, state);
  EXPECT_TRUE(parked.parked);
  EXPECT_EQ(parked.velocity[0], 0.0);
  const test::SkyPoint truly = judge.Pointing(parked);
  EXPECT_LT(std::fabs(truly.hourAngle - parkHourAngle) * kArcsecPerRadian, kTrueBoundArcsec);
  EXPECT_LT(std::fabs(truly.dec - parkDec) * kArcsecPerRadian, kTrueBoundArcsec);
  std::printf("[ PARK     ] hour angle error %.3f arcsec, declination error %.3f arcsec\n",
              hourAngleError, decError);
  const std::unique_ptr<platform::SettingsStore> store = state.settingsStore.Open();
  EXPECT_EQ(store->ReadFloat("Park_AH"), parkHourAngle);
  EXPECT_EQ(store->ReadFloat("Park_Dec"), parkDec);

  // A new connection: the controller says it was left parked.
  state.connection.Close();
  ASSERT_TRUE(state.connection.Open(1));
  std::string reply;
  const bool acknowledged = link::SendCommand(state.link.exchange(), state.link.Handle(),
                                              link::framed::TrackingStateQuery(), 0, reply);
  const std::optional<link::TrackingState> tracking = link::ReadTrackingState(acknowledged, reply);
  ASSERT_TRUE(tracking);
  EXPECT_EQ(tracking->state, 1);

  // Unpark: tracking again, and the position is the park position.
  state.parking->Unpark();
  EXPECT_FALSE(state.park.Parked());
  ASSERT_TRUE(state.connection.UpdatePosition());
  at = state.position.Position();
  EXPECT_LT(ArcsecBetween(at.Alpha, at.Delta, RaAt(state, parkHourAngle), parkDec), 5.0);
  const std::vector<SimDriver::Order> orders = sim.Actions();
  EXPECT_TRUE(std::any_of(orders.begin(), orders.end(),
                          [](const SimDriver::Order& o) { return o.name == "StartTracking"; }));
}

// A controller that refuses the unpark's tracking order, or does not answer it: the unpark
// fails with the system's message and the mount stays parked and uncalibrated.
TEST(Goto, AnUnparkTheControllerDoesNotTakeLeavesTheMountParked) {
  for (const std::vector<std::string>& fault :
       {std::vector<std::string>{"--nak-order", "StartTracking"},
        std::vector<std::string>{"--silent-axis", "0"}}) {
    SCOPED_TRACE(fault[0]);
    SimDriver sim{{.simArguments = fault, .readTimeoutMs = 200}};
    DriverState& state = sim.state();
    state.park.SetParked(true);
    const position::PositionRecord before = state.position.Position();
    try {
      state.parking->Unpark();
      ADD_FAILURE() << "the unpark did not fail";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), kUnparkRefusedText);
    }
    EXPECT_TRUE(state.park.Parked());
    EXPECT_EQ(state.position.Position().Alpha, before.Alpha);
    const SimDriver::Orders orders = sim.AllOrders();
    EXPECT_TRUE(std::any_of(orders.begin(), orders.end(),
                            [](const SimDriver::Order& o) { return o.name == "StartTracking"; }));
  }
}

}  // namespace
}  // namespace zelt::pointing
