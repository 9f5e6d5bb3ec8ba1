// The INDI driver's own rules: the answers its Ui gives, the conversions between the
// clients' units and the driver's, the mount options written where the start-up reads them,
// the client's clock, and the Ui that stands in for the windows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "common/numbers.h"
#include "config/memory_settings.h"
#include "config/settings_table.h"
#include "indi/client_clock.h"
#include "indi/core_thread.h"
#include "indi/indi_ui.h"
#include "indi/mount_options.h"
#include "indi/settings_overlay.h"
#include "indi/units.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/timer_dispatcher.h"
#include "pointing/flip_dialog.h"
#include "setup/mount_state_dialog.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/temp_folder.h"

namespace zelt::indi {
namespace {

using pointing::FlipAnswer;
using pointing::FlipColour;

// Through IndiUi a flip question never waits for a button: either colour gives up, and each answer
// is passed to the client callback.
TEST(IndiUi, FlipQuestionsAreGivenUp) {
  test::FakeMainThread mainThread;
  std::vector<std::string> said;
  IndiUi ui(mainThread, [&](const std::string& text, bool) { said.push_back(text); });
  // The buttons of the two colours sit the other way round.
  EXPECT_EQ(pointing::AskFlip(ui, FlipColour::Red), FlipAnswer::GiveUp);
  EXPECT_EQ(pointing::AskFlip(ui, FlipColour::Green), FlipAnswer::GiveUp);
  EXPECT_EQ(said.size(), 2u);  // every answer is told to the client
}

// A three-choice dialog whose default is index 2; Result stays None until Choose or CloseBox sets
// chosen, and closing the box counts as the default choice.
class ChoiceDialog final : public platform::ModalDialog {
 public:
  std::string DialogId() const override { return "mount_state"; }
  std::string Caption() const override { return "caption"; }
  std::string Prompt() const override { return "prompt"; }
  std::vector<platform::DialogChoice> Choices() const override {
    return {{"east", "East"}, {"west", "West"}, {"ok", "OK"}};
  }
  int DefaultChoice() const override { return 2; }
  void Choose(int index) override { chosen = index; }
  void CloseBox() override { chosen = 2; }
  platform::ModalResult Result() const override {
    return chosen < 0 ? platform::ModalResult::None : platform::ModalResult::Ok;
  }
  int chosen = -1;
};

// IndiUi answers a box with the box's own default result, runs a dialog by choosing its default,
// and reports each box, dialog and wait-box text; only the Error-kind box is flagged as an error.
TEST(IndiUi, BoxesAndOtherDialogsTakeTheirDefaultsAndAreTold) {
  test::FakeMainThread mainThread;
  std::vector<std::string> said;
  std::vector<bool> errors;
  IndiUi ui(mainThread, [&](const std::string& text, bool error) {
    said.push_back(text);
    errors.push_back(error);
  });
  const platform::ModalResult box = ui.Ask(
      {"search_failed", "Voulez-vous poursuivre quand même ?", platform::BoxKind::Confirmation,
       platform::BoxButtons::YesNo, platform::ModalResult::No});
  EXPECT_EQ(box, platform::ModalResult::No);
  ChoiceDialog dialog;
  EXPECT_EQ(ui.RunModal(dialog), platform::ModalResult::Ok);
  EXPECT_EQ(dialog.chosen, 2);
  // Kept in a local so the wait box is still open when the error box that follows is reported.
  auto wait = ui.ShowWaitBox({"Lecture version firmware et init ZELT32....", ""});
  ui.Ask({"refused", "Erreur ZELT32, l'axe AD a refusé l'ordre de déplacement !",
          platform::BoxKind::Error});
  ASSERT_EQ(said.size(), 4u);
  EXPECT_EQ(said[0], "Voulez-vous poursuivre quand même ?");
  EXPECT_EQ(said[2], "Lecture version firmware et init ZELT32....");
  EXPECT_EQ(errors, (std::vector<bool>{false, false, false, true}));  // error boxes as errors
}

TEST(IndiUi, TheTubeSideSwitchAnswersTheStartupQuestion) {
  test::FakeMainThread mainThread;
  IndiUi ui(mainThread, [](const std::string&, bool) {});
  const struct {
    TubeSide side;
    bool stored;
    bool expected;
  } cases[] = {{TubeSide::Keep, true, true},  {TubeSide::Keep, false, false},
               {TubeSide::East, true, false}, {TubeSide::West, false, true},
               {TubeSide::West, true, true},  {TubeSide::East, false, false}};
  // Keep answers with the stored side, while East and West give their own side whatever was
  // stored.
  for (const auto& c : cases) {
    ui.SetTubeSide(c.side);
    EXPECT_EQ(config::AskTubeWest(ui, 0.8, c.stored), c.expected)
        << static_cast<int>(c.side) << " stored west " << c.stored;
  }
}

TEST(IndiUnits, LongitudesAndAngles) {
  struct Case {
    double indiDegrees;
    double coreRadians;
  };
  const Case cases[] = {{6, -6 * kPi / 180}, {354, 6 * kPi / 180}, {-6, 6 * kPi / 180},     {0, 0},
                        {180, -kPi},         {-180, -kPi},         {359.5, 0.5 * kPi / 180}};
  // INDI longitudes count degrees the other way round and in 0 to 360; the core wants radians in
  // [-π, π): 354° and -6° both become +6°, and 180° and -180° both become -π.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indiDegrees);
    EXPECT_NEAR(CoreLongitude(c.indiDegrees), c.coreRadians, 1e-12);
  }
  EXPECT_NEAR(IndiLongitude(-6 * kPi / 180), 6, 1e-9);
  EXPECT_NEAR(IndiLongitude(6 * kPi / 180), 354, 1e-9);
  EXPECT_DOUBLE_EQ(IndiLongitude(0), 0);

  // RadiansToHours wraps into [0, 24): -π/12 is -1 h, hence 23; WrapHourAngleHours wraps into
  // (-12, 12]: 13 becomes -11 and -12 becomes 12.
  EXPECT_NEAR(RadiansToHours(-kPi / 12), 23, 1e-12);
  EXPECT_NEAR(RadiansToHours(kTwoPi + kPi / 12), 1, 1e-12);
  EXPECT_DOUBLE_EQ(RadiansToHours(kTwoPi), 0);
  EXPECT_NEAR(WrapHourAngleHours(13), -11, 1e-12);
  EXPECT_NEAR(WrapHourAngleHours(-12), 12, 1e-12);
  EXPECT_NEAR(WrapHourAngleHours(-3), -3, 1e-12);
  EXPECT_NEAR(DaysSince1899(2451545.0), 36526.5, 1e-9);  // 2000-01-01 12:00
}

TEST(IndiUnits, CustomRatesAsFreeRates) {
  // The sidereal rate leaves right ascension alone; slower tracking is a positive offset.
  EXPECT_EQ(CustomRates(kIndiSiderealRate, 0).raRadiansPerHour, 0);
  EXPECT_EQ(CustomRates(kIndiSiderealRate, 0).decRadiansPerHour, 0);
  // Each unit below the sidereal rate adds one degree per hour of right ascension: sidereal − 1
  // gives π/180 rad/h, and a rate of 0 gives the whole sidereal rate in degrees per hour.
  EXPECT_NEAR(CustomRates(kIndiSiderealRate - 1, 0).raRadiansPerHour, kPi / 180, 1e-12);
  EXPECT_NEAR(CustomRates(0, 0).raRadiansPerHour, kIndiSiderealRate * kPi / 180, 1e-12);
  // 1"/s is 3600"/h.
  EXPECT_NEAR(CustomRates(kIndiSiderealRate, 1).decRadiansPerHour, 3600 * kPi / 648000, 1e-12);
  EXPECT_NEAR(CustomRates(kIndiSiderealRate, -2).decRadiansPerHour, -7200 * kPi / 648000, 1e-12);
}

TEST(IndiUnits, GuidePulsesAndMoves) {
  struct Case {
    GuideDirection direction;
    PulseArgs args;
    uint8_t move;
  };
  // North and South differ in deltaSense (0 and 1), East and West in alphaSense; the duration goes
  // to the axis that moves and the other stays 0.
  const Case cases[] = {
      {GuideDirection::North, {0, 0, 0, 1500}, 0},
      {GuideDirection::South, {0, 1, 0, 1500}, 1},
      {GuideDirection::East, {0, 0, 1500, 0}, 2},
      {GuideDirection::West, {1, 0, 1500, 0}, 3},
  };
  for (const Case& c : cases) {
    const auto args = GuidePulse(c.direction, 1500);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->alphaSense, c.args.alphaSense);
    EXPECT_EQ(args->deltaSense, c.args.deltaSense);
    EXPECT_EQ(args->alphaMs, c.args.alphaMs);
    EXPECT_EQ(args->deltaMs, c.args.deltaMs);
    EXPECT_EQ(MoveDirection(c.direction), c.move);
  }
  // 60000 ms is the longest pulse accepted; a longer one gives no arguments at all.
  EXPECT_EQ(GuidePulse(GuideDirection::East, 60000)->alphaMs, 60000);
  EXPECT_FALSE(GuidePulse(GuideDirection::East, 60001).has_value());
  EXPECT_FALSE(GuidePulse(GuideDirection::North, 70000).has_value());  // would wrap 16 bits

  EXPECT_EQ(CoreSpeedIndex(0), 2);  // guide: the correction speed
  EXPECT_EQ(CoreSpeedIndex(1), 1);  // centering: slow pointing
  EXPECT_EQ(CoreSpeedIndex(2), 0);  // find and max: fast pointing
  EXPECT_EQ(CoreSpeedIndex(3), 0);
  // An index outside 0 to 3, here 7, falls back to the correction speed.
  EXPECT_EQ(CoreSpeedIndex(7), 2);
}

// A North pulse raises the declination on both sides of the pier: the Delta axis turns the other
// way with the tube west of a German mount; right ascension and fork mounts are left alone.
TEST(IndiUnits, GuidePulsesInSkyDirections) {
  const PulseArgs north = *GuidePulse(GuideDirection::North, 500);
  const PulseArgs south = *GuidePulse(GuideDirection::South, 500);
  const PulseArgs east = *GuidePulse(GuideDirection::East, 500);
  // The second argument marks a German mount and the third a tube west; only both together turn
  // North's deltaSense from 0 to 1 (and South's from 1 to 0), leaving the duration as it was.
  EXPECT_EQ(SkyPulse(north, true, false).deltaSense, 0);
  EXPECT_EQ(SkyPulse(north, true, true).deltaSense, 1);
  EXPECT_EQ(SkyPulse(south, true, true).deltaSense, 0);
  EXPECT_EQ(SkyPulse(north, false, true).deltaSense, 0);
  EXPECT_EQ(SkyPulse(east, true, true).alphaSense, east.alphaSense);
  EXPECT_EQ(SkyPulse(east, true, true).deltaSense, east.deltaSense);
  EXPECT_EQ(SkyPulse(north, true, true).deltaMs, 500);
}

TEST(IndiUnits, ClientSitesAndTimes) {
  constexpr double kArcsec = kPi / 648000;
  const Site kept{0.8, -0.1, 300};
  const struct {
    const char* name;
    bool siteKept;
    Site client;
    bool accept;
    SiteUpdate expected;
  } cases[] = {
      {"no site yet", false, {0.2, 0.3, 0}, false, SiteUpdate::Taken},
      {"identical", true, kept, false, SiteUpdate::Same},
      {"within 1 arcsec and 1 m",
       true,
       {0.8 + 0.9 * kArcsec, -0.1 - 0.9 * kArcsec, 300.9},
       false,
       SiteUpdate::Same},
      {"2 arcsec off", true, {0.8 + 2 * kArcsec, -0.1, 300}, false, SiteUpdate::Refused},
      {"2 m higher", true, {0.8, -0.1, 302}, false, SiteUpdate::Refused},
      {"another site, asked for", true, {0.2, 0.3, 0}, true, SiteUpdate::Taken},
  };
  // No site yet takes the client's; otherwise the first two angles within 1 arcsec and the height
  // within 1 m are the same site, anything further is refused unless accept is set, which takes
  // it.
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeClientSite(c.siteKept, kept, c.client, c.accept), c.expected) << c.name;
  }
  // Longitudes meet across +-pi.
  EXPECT_EQ(JudgeClientSite(true, {0, kPi, 0}, {0, -kPi + 0.5 * kArcsec, 0}, false),
            SiteUpdate::Same);

  // The client's time offset in seconds: under about 2 s it is ignored, up to 300 s either way it
  // is taken, beyond that refused; the second argument forces taking, even for a small offset.
  EXPECT_EQ(JudgeClientTime(1.5, false), ClientTime::Ignored);
  EXPECT_EQ(JudgeClientTime(-1.9, false), ClientTime::Ignored);
  EXPECT_EQ(JudgeClientTime(-30, false), ClientTime::Taken);
  EXPECT_EQ(JudgeClientTime(300, false), ClientTime::Taken);
  EXPECT_EQ(JudgeClientTime(301, false), ClientTime::Refused);
  EXPECT_EQ(JudgeClientTime(-3600, false), ClientTime::Refused);
  EXPECT_EQ(JudgeClientTime(-3600, true), ClientTime::Taken);
  EXPECT_EQ(JudgeClientTime(1.5, true), ClientTime::Taken);
}

// Every value written lands, through the start-up's own rows, on the setting it stands for.
TEST(IndiMountOptions, WrittenWhereTheStartupReadsThem) {
  MountOptionValues v;
  v.german = true;
  v.flipHourAngleHours = 0.5;
  v.criticalEastHours = -5;
  v.criticalWestHours = 4;
  v.criticalDecEastDegrees = 60;
  v.criticalDecWestDegrees = 70;
  v.minimalRadiusDegrees = 5;
  v.flipOnRequest = true;
  v.noAntimeridian = true;
  v.backlash = true;
  v.backlashArcmin = 12.5;
  v.backlashDeltaMode = 2;
  v.backlashPauseSeconds = 1.5;
  // Hours become radians by π/12 (0.5 h is π/24), degrees by π/180, and the pause of 1.5 s is
  // stored as 1500 ms.
  const MountOptions options = ToMountOptions(v);

  config::MemorySettings store;
  WriteMountOptions(*store.Open(), options);
  config::StartupValues landed;
  for (const platform::NamedValue& named : store.values().all()) {
    SCOPED_TRACE(named.name);
    // Every name written must have a start-up row; a name without one would fail this assertion.
    const config::SettingRow* row = config::FindSetting(named.name);
    ASSERT_NE(row, nullptr);
    // Bool and integer rows are read back as integers, the others as floats, the way the start-up
    // reads them.
    const bool integer = row->kind == config::SettingKind::Bool ||
                         row->kind == config::SettingKind::Integer ||
                         row->kind == config::SettingKind::IntegerText;
    row->land(landed, integer ? store.values().ReadInteger(named.name)
                              : store.values().ReadFloat(named.name));
  }
  const SettingsRecords& s = landed.settings;
  EXPECT_TRUE(s.Monture_Allemande);
  EXPECT_NEAR(s.geometry.Angle_horaire_Retournement, kPi / 24, 1e-12);
  EXPECT_NEAR(s.geometry.Angle_horaire_critique_Est, -5 * kPi / 12, 1e-12);
  EXPECT_NEAR(s.geometry.Angle_horaire_critique_Ouest, 4 * kPi / 12, 1e-12);
  EXPECT_NEAR(s.geometry.Declinaison_Critique_Est, kPi / 3, 1e-12);
  EXPECT_NEAR(s.geometry.Declinaison_Critique_Ouest, 70 * kPi / 180, 1e-12);
  EXPECT_NEAR(s.geometry.Rayon_minimal, 5 * kPi / 180, 1e-12);
  EXPECT_TRUE(s.geometry.Retournement_Autorise);
  // flipOnRequest lands on Retournement_Autorise and noAntimeridian on Passage_Interdit.
  EXPECT_TRUE(s.geometry.Passage_Interdit);
  EXPECT_TRUE(s.backlash.Backlash_Activated);
  EXPECT_DOUBLE_EQ(s.backlash.Backlash, 12.5);
  EXPECT_EQ(s.backlash.Backlash_Delta_Mode, 2);
  EXPECT_EQ(s.backlash.Backlash_Pause, 1500);  // the store holds milliseconds
}

TEST(IndiMountOptions, AppliedWhileConnectedAndDuringAPark) {
  SettingsRecords settings;
  settings.SpeedIntZELT.Resol_AD = 4608000;
  settings.SpeedIntZELT.Resol_DEC = 2304000;
  test::FakeClock clock;
  platform::TimerDispatcher timers{clock, test::FakeClock::kCountsPerSecond};
  pointing::ParkState park{timers};
  // A park under way whose first slew does not move.
  struct StillPark final : pointing::ParkActions {
    void Log(const std::string&) override {}
    bool Slew(const pointing::ParkTarget&) override { return true; }
    void StopAll() override {}
    void MarkParked() override {}
  } still;
  park.Sequence().Start(0, 0, 0, still);
  ASSERT_TRUE(park.Parking());
  MountOptionValues v;
  v.backlash = true;
  v.backlashArcmin = 30;
  ApplyMountOptions(settings, ToMountOptions(v), park);
  // The park keeps compensation off until it ends, then sets back the flag it keeps.
  EXPECT_FALSE(settings.backlash.Backlash_Activated);
  EXPECT_TRUE(park.KeptBacklash());
  EXPECT_EQ(settings.backlash.stepsAlpha, 6400);  // 4608000 x 30 / 60 / 360
  // The same formula on the Delta resolution: 2304000 × 30 / 60 / 360 = 3200.
  EXPECT_EQ(settings.backlash.stepsDelta, 3200);
  // Once the park is reset, applying backlash off leaves both the settings flag and the park's
  // kept flag false.
  park.ResetParking();
  v.backlash = false;
  ApplyMountOptions(settings, ToMountOptions(v), park);
  EXPECT_FALSE(settings.backlash.Backlash_Activated);
  EXPECT_FALSE(park.KeptBacklash());
}

TEST(IndiClientClock, DatesFollowTheClientFromItsTime) {
  test::FakeClock base;
  base.SetNow(45000.25);
  base.SetUtcBiasMinutes(-60);  // UTC = local - 1 h
  ClientClock clock(base);
  EXPECT_DOUBLE_EQ(clock.UtcNow(), base.UtcNow());
  // SetUtc returns the new offset from the base clock in seconds; 30/86400 of a day is 30 s.
  const double offset = clock.SetUtc(base.UtcNow() + 30.0 / 86400);
  EXPECT_NEAR(offset, 30, 1e-3);
  EXPECT_NEAR((clock.Now() - base.Now()) * 86400, 30, 1e-3);
  // The offset stays fixed as the base clock moves on, and the performance counter passes straight
  // through.
  base.SetNow(45000.5);
  EXPECT_NEAR((clock.UtcNow() - base.UtcNow()) * 86400, 30, 1e-3);
  EXPECT_EQ(clock.PerformanceCounter(), base.PerformanceCounter());
}

// The session writes its own values, reads the user's where it has none, and leaves the user's
// store as it was.
TEST(IndiSettingsOverlay, WritesGoToTheSessionsStoreAlone) {
  config::MemorySettings own;
  config::MemorySettings user;
  {
    const auto store = user.Open();
    store->WriteInteger("Port", 3);
    store->WriteFloat("Latitude", 0.7);
  }
  // Reads fall back to the user's store where the session's has no value; a name in neither store
  // makes Exists false and ReadFloat throw DriverError.
  const SettingsOverlay overlay(own, user);
  {
    const auto store = overlay.Open();
    store->WriteInteger("Port", 1);
    store->WriteBool("FindAutoPort", false);
    EXPECT_EQ(store->ReadInteger("Port"), 1);
    EXPECT_DOUBLE_EQ(store->ReadFloat("Latitude"), 0.7);
    EXPECT_TRUE(store->Exists("FindAutoPort"));
    EXPECT_FALSE(store->Exists("Longitude"));
    EXPECT_THROW(store->ReadFloat("Longitude"), DriverError);
  }
  // The user's store is untouched: Port is still 3 and FindAutoPort was never written there.
  const auto store = user.Open();
  EXPECT_EQ(store->ReadInteger("Port"), 3);
  EXPECT_FALSE(store->Exists("FindAutoPort"));
}

}  // namespace
}  // namespace zelt::indi
