// The connection's start-up, calibration and close against the controller model on the fake
// clock: the settings meet the controller's memory, the parked state and the tube side are
// learnt, failures are told to the user or raised with the start-up's prefix, and the close
// keeps the last position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "common/numbers.h"
#include "config/settings_file.h"
#include "connection/connection.h"
#include "link/framed_orders.h"
#include "position/parked_position.h"
#include "position/sidereal.h"
#include "support/checks.h"
#include "support/log_texts.h"
#include "support/sim_mount.h"

namespace zelt::connection {
namespace {

using test::SimMount;

// Tests the connection's start-up, calibration and close against a simulated mount on a fake
// clock. Each test builds a SimMount, writes the store with Configure, and calls StartUp through
// Start. It then checks the orders the controller received, the store, the dialogs, messages and
// wait boxes, the log and the position record. Calibrate, UpdatePosition and Unpark are only
// called after a successful start-up. Shutdown is checked both with and without one.
// kSimSiderealRate is the guide rate the simulated controller reports, which the start-up copies
// to memory, to the store and to the tracking rate.
constexpr double kSimSiderealRate = 80000000.0 / 1495904;

struct Startup {
  bool result = false;
  // Filled by StartUp through its reference parameter; it is 1000 after a successful start-up.
  int32_t interval = 0;
};

// The store as a user left it: fixed port COM1 unless `search`, a fork mount unless `german`,
// the last position (1.0, 0.5).
void Configure(SimMount& m, bool search = false, bool german = false) {
  auto store = m.settings.Open();
  store->WriteInteger("Port", 1);
  store->WriteBool("FindAutoPort", search);
  store->WriteBool("Monture_Allemande", german);
  store->WriteFloat("LastAlpha", 1.0);
  store->WriteFloat("LastDelta", 0.5);
  store->WriteBool("LogEnabled", true);
}

Startup Start(SimMount& m) {
  Startup s;
  // 77 ends up in the store as Handle_Caller, and 0.8 becomes settings.Latitude. 0.1 is the same
  // value the tests pass to HourAngle, SiderealAngleNow and ParkedPosition.
  s.result = m.state->connection.StartUp(s.interval, 77, 0.8, 0.1);
  return s;
}

using test::Contains;

TEST(ConnectionStartup, FixedPortReconcilesTheSettingsAndCalibratesOnTheLastPosition) {
  SimMount m;
  Configure(m);
  // A rate left from before; the start-up must replace it.
  m.state->trackingRate.Set(7);  // a lunar rate left by an earlier connection
  const Startup s = Start(m);
  DriverState& state = *m.state;
  ASSERT_TRUE(s.result);
  EXPECT_EQ(s.interval, 1000);
  EXPECT_EQ(state.connection.UpdateIntervalMs(), 1000);

  // The controller's memory wins over the store's defaults, in memory and in the store.
  EXPECT_EQ(state.settings.SpeedIntZELT.Resol_AD, 4608000);
  EXPECT_NEAR(state.settings.SpeedIntZELT.V_Guidage_AD, kSimSiderealRate, 1e-9);
  EXPECT_NEAR(m.settings.Open()->ReadFloat("V_Guidage_AD"), kSimSiderealRate, 1e-9);
  // The controller's guide rate, not the store's, is the one tracked.
  EXPECT_NEAR(state.trackingRate.Get(), kSimSiderealRate, 1e-9);
  EXPECT_NEAR(state.settings.Latitude, 0.8, 0);

  // Probe, versions, both memories, the parked state, then the counters of the calibration.
  const std::vector<std::string> orders = m.OrderNames();
  ASSERT_GE(orders.size(), 6u);
  // Only the first six orders are fixed; the calibration's counter reads follow them.
  EXPECT_EQ(std::vector<std::string>(orders.begin(), orders.begin() + 6),
            (std::vector<std::string>{"VersionQuery", "VersionQuery", "VersionQuery",
                                      "ParameterBlockQuery", "ParameterBlockQuery",
                                      "TrackingStateQuery"}));

  const position::PositionRecord p = state.position.Position();
  EXPECT_DOUBLE_EQ(p.Alpha, 1.0);
  EXPECT_DOUBLE_EQ(p.Delta, 0.5);
  EXPECT_DOUBLE_EQ(p.AlphaInit, 1.0);
  // The calibration takes the fake clock's time at start-up, and the fake clock does not move on
  // its own.
  EXPECT_DOUBLE_EQ(p.CalibrationTime, m.clock.UtcNow());
  EXPECT_TRUE(state.connection.IsOpen());
  EXPECT_NE(state.backlashTimer.Timer(), nullptr);
  EXPECT_NE(state.pulses.AlphaTimer(), nullptr);
  EXPECT_TRUE(state.consoleWindow.Exists());
  EXPECT_FALSE(state.park.Parked());
  // A fork mount asks nothing, so no dialog is shown.
  EXPECT_TRUE(m.ui.dialogs.empty());
  const auto log = m.LogTexts();
  EXPECT_TRUE(Contains(log, "(InitCodeurs) Calibrate done"));
  EXPECT_TRUE(Contains(log, "(InitCodeurs) Init ZELT II Complete"));
}

TEST(ConnectionStartup, GermanMountAsksTheTubeSideAndCalibratesOverThePole) {
  SimMount m;
  Configure(m, false, true);
  // The tube-side question is scripted to answer west.
  m.ui.Answer("mount_state", "west");
  ASSERT_TRUE(Start(m).result);
  ASSERT_EQ(m.ui.dialogs.size(), 1u);
  EXPECT_EQ(m.ui.dialogs[0].id, "mount_state");
  EXPECT_TRUE(m.state->position.TubeWest());
  const auto store = m.settings.Open();
  EXPECT_TRUE(store->ReadBool("TelescopeZenithOuest"));
  EXPECT_EQ(store->ReadInteger("Handle_Caller"), 77);
  const position::PositionRecord p = m.state->position.Position();
  // Over the pole the axes are calibrated at α + π and π − δ, e.g. 1.0 + π and π − 0.5 ≈ 2.6416.
  EXPECT_NEAR(p.AlphaInit, 1.0 + kPi, 1e-12);
  EXPECT_NEAR(p.DeltaInit, kPi - 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(p.Alpha, 1.0);  // the sky position itself is reported
}

TEST(ConnectionStartup, ParkedControllerGivesTheParkPositionWithoutAskingTheSide) {
  SimMount m;
  Configure(m, false, true);
  {
    auto store = m.settings.Open();
    store->WriteFloat("Park_AH", 0.3);
    store->WriteFloat("Park_Dec", 1.2);
    store->WriteBool("Backlash_Activated", true);
  }
  // Stopping axis 0's tracking is what makes the controller report the mount as parked.
  m.Order(0, link::framed::StopTracking());  // parked: tracking off
  const int64_t sleptBefore = m.clock.SleptMilliseconds();
  ASSERT_TRUE(Start(m).result);
  EXPECT_TRUE(m.state->park.Parked());
  // The park sets back the backlash switch the settings hold.
  EXPECT_TRUE(m.state->park.KeptBacklash());
  EXPECT_TRUE(m.ui.dialogs.empty());
  // The second wait box announces the known side. The fake clock sleeps at least 2000 ms while it
  // is shown.
  ASSERT_EQ(m.ui.waitBoxes.size(), 2u);
  EXPECT_EQ(m.ui.waitBoxes[1]->looks.back().message,
            "Telescope parké : orientation tube monture Allemande connue...");
  EXPECT_EQ(m.ui.waitBoxes[1]->looks.back().width, 520);
  EXPECT_TRUE(m.ui.waitBoxes[1]->closed);
  EXPECT_GE(m.clock.SleptMilliseconds() - sleptBefore, 2000);
  // At the park hour angle of the calibration's time, to the step: the sky turned during the box.
  const position::SkyPosition park =
      position::ParkedPosition(0.1, m.state->position.Position().CalibrationTime, 0.3, 1.2);
  // The tolerance is one step, 2π/4608000 rad, of an axis with 4608000 steps.
  EXPECT_NEAR(m.state->position.Position().Alpha, park.alpha, 2 * kPi / 4608000);
  EXPECT_DOUBLE_EQ(m.state->position.Position().Delta, 1.2);
}

TEST(ConnectionStartup, AReconnectionFindsTheParkHourAngleAndDeclinationToTheStep) {
  for (const double dec : {-0.6, 0.0, 0.4}) {
    for (const double hourAngle : {-1.0, 0.0, 2.5}) {
      SimMount m;
      Configure(m);
      {
        auto store = m.settings.Open();
        store->WriteFloat("Park_AH", hourAngle);
        store->WriteFloat("Park_Dec", dec);
      }
      m.Order(0, link::framed::StopTracking());
      ASSERT_TRUE(Start(m).result);
      const position::PositionRecord p = m.state->position.Position();
      const double h = static_cast<double>(position::HourAngle(m.clock, 0.1, p.Alpha));
      // remainder brings the difference into [−π, π], so hour angles that differ by a whole turn
      // still compare as close.
      double off = std::remainder(h - hourAngle, 2 * kPi);
      EXPECT_LT(std::fabs(off), 2 * kPi / 4608000) << dec << " " << hourAngle;
      EXPECT_DOUBLE_EQ(p.Delta, dec);
    }
  }
}

// A stop of everything stops the tracking as a park's end does, and the controller then says
// the mount is parked, wherever it stopped. The next start-up finds the mount where it stopped
// (its hour angle, an hour later), not on the park position, and the unpark keeps it there. A
// close on the park itself, an hour angle the store cannot give (absent in stores from before
// it was kept: the tests above), or a mount left tracking at the close and stopped afterwards by
// another program, still give the park position.
TEST(ConnectionStartup, AMountStoppedAwayFromTheParkIsFoundWhereItStopped) {
  // Hour angle of the current α, computed with the same 0.1 the start-up was given.
  const auto hourAngleNow = [](SimMount& m) {
    return static_cast<double>(
        position::HourAngle(m.clock, 0.1, m.state->position.Position().Alpha));
  };
  // Angular distance with whole turns removed.
  const auto offBy = [](double a, double b) { return std::fabs(std::remainder(a - b, 2 * kPi)); };
  constexpr double kStep = 2 * kPi / 4608000;
  enum class Then { Close, SpoilHourAngle, StopLater };
  struct Case {
    const char* name;
    double parkHourAngle;  // the park position set before the close
    double parkDec;
    bool stopAll;  // a stop of everything before the close
    Then then;
    bool foundAtPark;
  };
  // The first session calibrates the mount on hour angle -0.4, declination 0.5.
  for (const Case& c : {Case{"stopped away", 0.3, 1.2, true, Then::Close, false},
                        Case{"stopped on the park", -0.4, 0.5, true, Then::Close, true},
                        Case{"hour angle unreadable", 0.3, 1.2, true, Then::SpoilHourAngle, true},
                        Case{"tracking at the close", 0.3, 1.2, false, Then::StopLater, true}}) {
    SCOPED_TRACE(c.name);
    SimMount m;
    Configure(m);
    {
      auto store = m.settings.Open();
      store->WriteFloat("Park_AH", c.parkHourAngle);
      store->WriteFloat("Park_Dec", c.parkDec);
    }
    ASSERT_TRUE(Start(m).result);
    ASSERT_FALSE(m.state->park.Parked());
    // Hour angle is sidereal angle minus α, so α = sidereal + 0.4 sets the mount at −0.4. fmod
    // keeps the positive α below 2π.
    const double ra = position::SiderealAngleNow(m.clock, 0.1) + 0.4;
    ASSERT_TRUE(m.state->connection.Calibrate(std::fmod(ra, 2 * kPi), 0.5));
    if (c.stopAll) m.state->axes.StopAllMotion();
    // The position is read again after the stop, so `stoppedAt` is where the mount rests.
    m.state->connection.UpdatePosition();
    const double stoppedAt = hourAngleNow(m);
    // Within 100 steps rather than one, to allow for the position read after the stop.
    EXPECT_LT(offBy(stoppedAt, -0.4), 100 * kStep);
    m.state->connection.Shutdown();
    // "?" cannot be read as the stored hour angle, so the start-up has only the park position to
    // use.
    if (c.then == Then::SpoilHourAngle) m.settings.Open()->WriteText("LastAH", "?");
    // Tracking stops only after the close, as another program would stop it.
    if (c.then == Then::StopLater) m.Order(0, link::framed::StopTracking());

    // One hour passes. A stopped mount keeps its hour angle while its α drifts, so `stoppedAt`
    // stays the reference.
    m.clock.AdvanceMicroseconds(3600LL * 1000000);
    ASSERT_TRUE(Start(m).result);
    EXPECT_TRUE(m.state->park.Parked());
    const double foundAt = hourAngleNow(m);
    const double foundDec = m.state->position.Position().Delta;
    if (c.foundAtPark) {
      EXPECT_LT(offBy(foundAt, c.parkHourAngle), kStep);
      EXPECT_DOUBLE_EQ(foundDec, c.parkDec);
    } else {
      EXPECT_LT(offBy(foundAt, stoppedAt), kStep);
      EXPECT_NEAR(foundDec, 0.5, kStep);
      const auto log = m.LogTexts();
      EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("(InitCodeurs) Suivi arrêté hors de la position de parking");
      }));
    }
    // The unpark calibrates where the mount rests, and the mount still points there.
    m.state->parking->Unpark();
    EXPECT_FALSE(m.state->park.Parked());
    // After Unpark the hour angle must still be where the start-up found the mount.
    EXPECT_LT(offBy(hourAngleNow(m), c.foundAtPark ? c.parkHourAngle : stoppedAt), kStep);
  }
}

TEST(ConnectionStartup, ADeadLineCostsOneExchange) {
  SimMount m;
  Configure(m);
  m.silent = true;
  // An unanswered line fails the start-up by returning false, not by throwing.
  EXPECT_FALSE(Start(m).result);
  // Three writes in all: after the first unanswered exchange nothing more is sent.
  EXPECT_EQ(m.ports.Count(test::ScriptedSerialPorts::Event::Kind::Write), 3);
}

TEST(ConnectionStartup, AnUnreadVersionIsToldAsSuch) {
  SimMount m;
  Configure(m);
  // The Delta axis does not answer; Alpha does.
  m.line = [&](std::span<const uint8_t> w, test::ScriptedSerialPorts::Bytes reply) {
    // Frames whose first byte matches get an empty reply; every other frame gets its normal reply.
    return !w.empty() && w[0] == 0xE1 ? test::ScriptedSerialPorts::Bytes{} : reply;
  };
  EXPECT_FALSE(Start(m).result);
  EXPECT_EQ(m.ui.messages, std::vector<std::string>{"Erreur Fatale, la version firmware de l'axe "
                                                    "Delta de ZELT32 n'a pas pu être lue (pas de "
                                                    "réponse) !"});
  // The failed start-up leaves no port open.
  EXPECT_EQ(m.ports.OpenCount(), 0u);
}

TEST(ConnectionStartup, AnUnansweredParkedStateIsAskedAgainThenTheStartupFails) {
  for (const int lost : {1, 2}) {
    SCOPED_TRACE(lost);
    SimMount m;
    Configure(m);
    m.Order(0, link::framed::StopTracking());  // parked
    int asked = 0;
    m.line = [&](std::span<const uint8_t> w, test::ScriptedSerialPorts::Bytes reply) {
      // The first `lost` 9-byte frames with 'r' as their second byte get the single byte 21
      // instead of the reply.
      if (w.size() == 9 && w[1] == 'r' && ++asked <= lost)
        return test::ScriptedSerialPorts::Bytes{21};  // refused: a frame spoiled on its way
      return reply;
    };
    if (lost == 1) {
      // One spoiled answer is retried and the start-up still learns that the mount is parked.
      ASSERT_TRUE(Start(m).result);
      EXPECT_TRUE(m.state->park.Parked());
      continue;
    }
    try {
      Start(m);
      ADD_FAILURE() << "no error";
    } catch (const DriverError& e) {
      // A second spoiled answer makes the start-up throw, with its prefix in front of the text.
      EXPECT_EQ(std::string(e.what()), std::string(kStartupErrorPrefix) + kParkedUnknownText);
    }
    // The parked state was asked exactly twice, never a third time.
    EXPECT_EQ(asked, 2);
  }
}

TEST(ConnectionCalibration, ANonFinitePositionOrADeclinationBeyondTheRangeIsRefused) {
  SimMount m;
  Configure(m);
  ASSERT_TRUE(Start(m).result);
  const position::PositionRecord before = m.state->position.Position();
  // 1.5708 lies just above π/2 ≈ 1.5707963 and −1.6 just below −π/2. Both are out of range, as are
  // the NaN and infinite values.
  const double cases[][2] = {{NAN, 0.1}, {INFINITY, 0.1}, {1.0, NAN}, {1.0, 1.5708}, {1.0, -1.6}};
  for (const auto& c : cases) {
    try {
      m.state->connection.Calibrate(c[0], c[1]);
      ADD_FAILURE() << "no error " << c[0] << " " << c[1];
    } catch (const DriverError& e) {
      // rfind(…, 0) == 0 checks that the message starts with the refusal text.
      EXPECT_EQ(std::string(e.what()).rfind(kCalibrationRefusedText, 0), 0u) << e.what();
    }
    const position::PositionRecord after = m.state->position.Position();
    // A refused calibration leaves every calibration field untouched.
    EXPECT_EQ(after.AlphaInit, before.AlphaInit);
    EXPECT_EQ(after.DeltaInit, before.DeltaInit);
    EXPECT_EQ(after.CalibrationTime, before.CalibrationTime);
  }
  // π/2 itself is accepted, so the range is closed at the pole.
  EXPECT_TRUE(m.state->connection.Calibrate(1.0, kPi / 2));  // the pole itself is a position
}

TEST(ConnectionCalibration, ANonFiniteStoredPositionIsRefusedAtStartup) {
  SimMount m;
  Configure(m);
  // A NaN stored position is refused when the start-up calibrates on it, and that refusal is
  // raised with the start-up's prefix.
  m.settings.Open()->WriteFloat("LastAlpha", NAN);
  try {
    Start(m);
    ADD_FAILURE() << "no error";
  } catch (const DriverError& e) {
    EXPECT_EQ(
        std::string(e.what()).rfind(std::string(kStartupErrorPrefix) + kCalibrationRefusedText, 0),
        0u)
        << e.what();
  }
}

TEST(ConnectionShutdown, ACloseWithoutAStartupStoresNothing) {
  SimMount m;
  Configure(m, false, true);
  m.settings.Open()->WriteBool("TelescopeZenithOuest", true);
  // Without a start-up, Shutdown must not overwrite the stored position or tube side.
  m.state->connection.Shutdown();
  const auto store = m.settings.Open();
  EXPECT_DOUBLE_EQ(store->ReadFloat("LastAlpha"), 1.0);
  EXPECT_DOUBLE_EQ(store->ReadFloat("LastDelta"), 0.5);
  EXPECT_TRUE(store->ReadBool("TelescopeZenithOuest"));
  // Nor does a second close after a start-up's own.
  m.ui.Answer("mount_state", "west");
  ASSERT_TRUE(Start(m).result);
  ASSERT_TRUE(m.state->connection.Calibrate(2.5, -0.25));
  m.state->connection.Shutdown();
  // Written after the first close; the second close must leave 3.0 in place.
  store->WriteFloat("LastAlpha", 3.0);
  m.state->connection.Shutdown();
  EXPECT_DOUBLE_EQ(m.settings.Open()->ReadFloat("LastAlpha"), 3.0);
}

TEST(ConnectionStartup, RefusedFirmwareIsToldAndNothingFollowsTheVersions) {
  // A firmware version the driver refuses.
  SimMount m("ZELT32 V1.0.12");
  Configure(m);
  EXPECT_FALSE(Start(m).result);
  EXPECT_EQ(m.ui.messages,
            std::vector<std::string>{"Erreur Fatale, La version firmware de ZELT32 n'est pas la "
                                     "bonne pour cette DLL, mettre à jour le firmware de ZELT32!"});
  // Nothing past the version queries was sent.
  for (const std::string& order : m.OrderNames()) EXPECT_EQ(order, "VersionQuery");
  EXPECT_FALSE(m.state->connection.IsOpen());
  // A failed start-up leaves no console window and no port open.
  EXPECT_FALSE(m.state->consoleWindow.Exists());
  EXPECT_EQ(m.ports.OpenCount(), 0u);
}

TEST(ConnectionStartup, ControllerNotFoundIsToldWithoutRaising) {
  struct Case {
    const char* name;
    bool search;
    bool noPorts;
    bool cancel;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"fixed port",
       false,
       false,
       false,
       {"Le programme n'a pas pu détecter ZELT II sur le port COM 1 fixé par l'utilisateur!"}},
      {"search",
       true,
       false,
       false,
       {"Le programme n'a pas pu détecter ZELT II sur les ports COMs détectés sur cette "
        "machine !"}},
      {"no port at all",
       true,
       true,
       false,
       {"Aucun port série n'a été detecté automatiquement sur cette machine !",
        "Le programme n'a pas pu détecter ZELT II sur les ports COMs détectés sur cette "
        "machine !"}},
      {"search cancelled",
       true,
       false,
       true,
       {"La détection ZELT II a été stoppée par l'utilisateur !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimMount m;
    Configure(m, c.search);
    m.silent = true;
    // With no port listed, an extra message comes before the usual one.
    if (c.noPorts) m.ports.listed.clear();
    if (c.cancel) m.ui.Answer("port_search", "cancel");
    EXPECT_FALSE(Start(m).result);
    EXPECT_EQ(m.ui.messages, c.messages);
    // Every case logs the same line naming COM 1, even when COM 1 was never probed.
    EXPECT_TRUE(Contains(m.LogTexts(), "(InitCodeurs) Error -> COM 1, no ZELT II detected..."));
    EXPECT_EQ(m.ports.OpenCount(), 0u);
  }
}

TEST(ConnectionStartup, AFixedPortThatDoesNotOpenSaysWhyAfterTheMessage) {
  SimMount m;
  Configure(m);
  m.ports.openFails = true;
  // The open fails as busy; the system text for it follows the message after a newline.
  m.ports.openRefusal = {platform::OpenFault::Busy, 16};
  EXPECT_FALSE(Start(m).result);
  EXPECT_EQ(m.ui.messages,
            std::vector<std::string>{
                "Le programme n'a pas pu détecter ZELT II sur le port COM 1 fixé par "
                "l'utilisateur!\nLe port COM 1 ne s'est pas ouvert : il est utilisé par un autre "
                "programme."});
}

TEST(ConnectionStartup, SearchFindsTheControllerOnTheListedPort) {
  SimMount m;
  Configure(m, true);
  ASSERT_TRUE(Start(m).result);
  ASSERT_EQ(m.ui.dialogs.size(), 1u);
  EXPECT_EQ(m.ui.dialogs[0].id, "port_search");
  // A successful search leaves the link holding an open handle.
  EXPECT_EQ(m.state->link.Handle() != 0, true);
}

TEST(ConnectionStartup, ASecondStartupClosesTheFirstConnectionFirst) {
  SimMount m;
  Configure(m);
  ASSERT_TRUE(Start(m).result);
  ASSERT_TRUE(Start(m).result);
  // The first connection was closed before the second opened, so only one port is open.
  EXPECT_EQ(m.ports.OpenCount(), 1u);
  EXPECT_TRUE(
      Contains(m.LogTexts(),
               "(InitCodeurs) Connexion déjà ouverte : fermée avant la nouvelle initialisation"));
}

TEST(ConnectionStartup, AFailedCalibrationIsRaisedWithThePrefixAndFreesTheTimers) {
  SimMount m;
  Configure(m);
  // A backlash take-up pending when the start-up calibrates: the Alpha axis counts as busy.
  m.state->backlashTimer.Create();
  m.state->backlashTimer.Timer()->SetEnabled(true);
  int32_t interval = 0;
  try {
    m.state->connection.StartUp(interval, 0, 0.8, 0.1);
    FAIL() << "no error";
  } catch (const DriverError& e) {
    // The calibration failure is raised with the start-up's prefix and the inner context in front
    // of it.
    EXPECT_STREQ(e.what(),
                 "Erreur d'initialisation de ZELT II -> ZELT 32 initialisation -> Erreur fatale, "
                 "Calibrate a échoué !");
  }
  // The failure frees the timers the start-up created.
  EXPECT_EQ(m.state->backlashTimer.Timer(), nullptr);
  EXPECT_EQ(m.state->pulses.AlphaTimer(), nullptr);
  EXPECT_TRUE(Contains(m.LogTexts(),
                       "(InitCodeurs) Init failed ->ZELT 32 initialisation -> Erreur fatale, "
                       "Calibrate a échoué !"));
}

TEST(ConnectionCalibration, AFailedCounterReadCalibratesNothing) {
  SimMount m;
  Configure(m);
  ASSERT_TRUE(Start(m).result);
  const position::PositionRecord before = m.state->position.Position();
  // The status answers, the counters do not.
  m.ports.SetResponder([&](std::span<const uint8_t> written) {
    // Only 2-byte frames whose second byte is the status query get a reply; counter reads get
    // none.
    return written.size() == 2 && written[1] == link::StatusQuery
               ? test::ScriptedSerialPorts::Bytes{1}
               : test::ScriptedSerialPorts::Bytes{};
  });
  // Calibrate returns false rather than throwing, and the position record stays unchanged.
  EXPECT_FALSE(m.state->connection.Calibrate(2.0, 0.1));
  const position::PositionRecord after = m.state->position.Position();
  EXPECT_EQ(after.AlphaInit, before.AlphaInit);
  EXPECT_EQ(after.CalibrationTime, before.CalibrationTime);
}

TEST(ConnectionShutdown, CloseKeepsTheLastPositionAndCanBeRepeated) {
  SimMount m;
  Configure(m);
  ASSERT_TRUE(Start(m).result);
  ASSERT_TRUE(m.state->connection.Calibrate(2.5, -0.25));
  m.state->connection.Shutdown();
  // A second Shutdown must succeed and change nothing.
  m.state->connection.Shutdown();
  EXPECT_FALSE(m.state->connection.IsOpen());
  EXPECT_EQ(m.ports.OpenCount(), 0u);
  EXPECT_EQ(m.state->backlashTimer.Timer(), nullptr);
  EXPECT_EQ(m.state->pulses.DeltaTimer(), nullptr);
  EXPECT_FALSE(m.state->consoleWindow.Exists());
  const auto store = m.settings.Open();
  // The close stores the last calibrated position in the store and writes it to the settings file
  // as well.
  EXPECT_DOUBLE_EQ(store->ReadFloat("LastAlpha"), 2.5);
  EXPECT_DOUBLE_EQ(store->ReadFloat("LastDelta"), -0.25);
  std::ifstream file(config::SettingsFilePath(m.documents.path()));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("LastAlpha=2.5"), std::string::npos);
  EXPECT_NE(text.str().find("LastDelta=-0.25"), std::string::npos);
}

}  // namespace
}  // namespace zelt::connection
