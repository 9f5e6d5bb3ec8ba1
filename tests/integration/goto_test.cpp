// GoTo and park against the simulator: from a known calibration, the slew code moves the
// simulated axes and the position the driver then reports lies on the target, for fork and
// German mounts, both hemispheres and every combination of the two direction settings. The
// simulator's pointing rate is raised so that a meridian flip (half a turn) stays short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "common/numbers.h"
#include "host/driver_state.h"
#include "host/pointing_hooks.h"
#include "link/commands.h"
#include "link/framed_orders.h"
#include "link/replies.h"
#include "pointing/slew_execution.h"
#include "position/sidereal.h"
#include "support/sim_driver.h"

namespace zelt::pointing {
namespace {

using test::SimDriver;

constexpr double kLongitude = 0.1;
constexpr double kArcsecPerRadian = 180 * 3600 / kPi;
constexpr double kFastRate = 400000;  // microsteps per second: timer 200
constexpr uint32_t kBoundMs = 60000;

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
  const double c =
      std::cos(ra0 - ra1) * std::cos(dec0) * std::cos(dec1) + std::sin(dec0) * std::sin(dec1);
  return std::acos(std::clamp(c, -1.0, 1.0)) * kArcsecPerRadian;
}

// Waits for the slew's end while polling the position as a host does (here twice a second: the
// test's fast rate turns an axis by nearly a tenth of a turn a second, the jump check's limit).
void WaitForTheSlew(DriverState& state) {
  int rounds = 0;
  ASSERT_EQ(state.waiter.WaitWhile("goto test",
                                   [&] {
                                     if (++rounds % 25 == 0) host::RefreshPosition(state);
                                     return state.slewing->Slewing();
                                   },
                                   {kBoundMs}),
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

// Calibrates on the start, slews to the target and returns the error of the reported position.
double Goto(DriverState& state, const GotoCase& c) {
  state.settings.geometry.Passage_Interdit = c.passageInterdit;
  state.position.SetTubeWest(state.settings.Monture_Allemande && c.h0 < 0);
  host::CalibrateOn(state, RaAt(state, c.h0), c.dec0);
  double ra = RaAt(state, c.h1);
  const double targetRa = ra;
  EXPECT_EQ(state.slewing->Start(ra, c.dec1, state.settings.Latitude, kLongitude),
            SlewStart::Started);
  WaitForTheSlew(state);
  EXPECT_TRUE(host::RefreshPosition(state));
  const position::PositionRecord at = state.position.Position();
  return ArcsecBetween(at.Alpha, at.Delta, targetRa, c.dec1);
}

struct MountCase {
  bool german;
  double sigma;  // +1 north, -1 south
};

void PrintTo(const MountCase& m, std::ostream* out) {
  *out << (m.german ? "German" : "fork") << (m.sigma > 0 ? " north" : " south");
}

class GotoTable : public ::testing::TestWithParam<MountCase> {};

// Both pointing rules of the fork mount (the anti-meridian rule on two of the four direction
// combinations), the German mount without and with a flip, all four combinations of DIR_AD and
// DIR_DEC. Moves of about a degree, and one flip (half a turn) per hemisphere.
TEST_P(GotoTable, LandsOnTheTargetForEveryDirectionCombination) {
  const bool german = GetParam().german;
  const double sigma = GetParam().sigma;
  double worst = 0;
  std::string worstCase;
  SimDriver sim;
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
      const double error = Goto(state, c);
      EXPECT_LT(error, 5.0) << label;
      // The side the counters now give: kept, or changed by the flip.
      if (german) EXPECT_EQ(state.position.TubeWest(), name == "german") << label;
      if (error > worst) {
        worst = error;
        worstCase = label;
      }
    }
  }
  std::printf("[ GOTO     ] %s %s: worst error %.3f arcsec (%s)\n", german ? "German" : "fork",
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
  SimDriver sim;
  DriverState& state = sim.state();
  Quicken(state);
  Site(state, false, 0.8);
  host::CalibrateOn(state, RaAt(state, -0.3), 0.5);
  state.axes.StartManualMove(3, 0, false);  // Alpha at the fast pointing speed
  state.waiter.WaitWhile("goto test", [] { return true; }, {300});
  ASSERT_TRUE(state.axes.AxisMoving(0));
  double ra = RaAt(state, 0.2);
  const double targetRa = ra;
  ASSERT_EQ(state.slewing->Start(ra, 0.6, state.settings.Latitude, kLongitude), SlewStart::Started);
  WaitForTheSlew(state);
  ASSERT_TRUE(host::RefreshPosition(state));
  const position::PositionRecord at = state.position.Position();
  EXPECT_LT(ArcsecBetween(at.Alpha, at.Delta, targetRa, 0.6), 5.0);
}

TEST(Goto, ParkThenReconnectThenUnpark) {
  SimDriver sim;
  DriverState& state = sim.state();
  Quicken(state);
  Site(state, false, 0.8);
  state.settings.backlash.Backlash_Activated = true;  // kept off during the park
  host::CalibrateOn(state, RaAt(state, 0.25), 0.35);

  const double parkHourAngle = 0.3;
  const double parkDec = 0.4;
  ASSERT_TRUE(state.parking->Park(parkHourAngle, parkDec));
  EXPECT_FALSE(state.settings.backlash.Backlash_Activated);
  ASSERT_EQ(state.waiter.WaitWhile("park test", [&] { return state.park.Parking(); }, {kBoundMs}),
            timing::WaitEnd::Done);
  EXPECT_TRUE(state.park.Parked());
  EXPECT_TRUE(state.settings.backlash.Backlash_Activated);
  ASSERT_TRUE(host::RefreshPosition(state));
  position::PositionRecord at = state.position.Position();
  const double hourAngleError =
      std::fabs(static_cast<double>(position::HourAngle(state.clock, kLongitude, at.Alpha)) -
                parkHourAngle) *
      kArcsecPerRadian;
  const double decError = std::fabs(at.Delta - parkDec) * kArcsecPerRadian;
  EXPECT_LT(hourAngleError, 5.0);
  EXPECT_LT(decError, 5.0);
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
  ASSERT_TRUE(host::RefreshPosition(state));
  at = state.position.Position();
  EXPECT_LT(ArcsecBetween(at.Alpha, at.Delta, RaAt(state, parkHourAngle), parkDec), 5.0);
  const std::vector<SimDriver::Order> orders = sim.Actions();
  EXPECT_TRUE(std::any_of(orders.begin(), orders.end(),
                          [](const SimDriver::Order& o) { return o.name == "StartTracking"; }));
}

}  // namespace
}  // namespace zelt::pointing
