// The INDI driver's own rules: the flip answers its switches give, the conversions between the
// clients' units and the driver's, the mount options written where the start-up reads them,
// the client's clock, and the Ui that stands in for the windows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "config/memory_settings.h"
#include "config/settings_table.h"
#include "indi/client_clock.h"
#include "indi/flip_answer.h"
#include "indi/indi_ui.h"
#include "indi/mount_options.h"
#include "indi/units.h"
#include "platform/settings_store.h"
#include "pointing/flip_dialog.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"

namespace zelt::indi {
namespace {

using pointing::FlipAnswer;
using pointing::FlipColour;

TEST(IndiFlipAnswer, SwitchesDecideAndTheDialogCarriesTheAnswer) {
  struct Case {
    FlipColour colour;
    bool allow;
    bool force;
    FlipAnswer expected;
  };
  const Case cases[] = {
      {FlipColour::Green, false, false, FlipAnswer::GiveUp},
      {FlipColour::Green, false, true, FlipAnswer::GiveUp},
      {FlipColour::Green, true, false, FlipAnswer::GoAhead},
      {FlipColour::Red, true, false, FlipAnswer::GiveUp},  // a risky flip needs the force switch
      {FlipColour::Red, false, true, FlipAnswer::GiveUp},
      {FlipColour::Red, true, true, FlipAnswer::GoAhead},
  };
  test::FakeMainThread mainThread;
  std::vector<std::string> said;
  IndiUi ui(mainThread, [&](const std::string& text) { said.push_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.colour == FlipColour::Red ? "red" : "green")
                                    << " allow=" << c.allow << " force=" << c.force);
    EXPECT_EQ(AnswerFlip(c.colour, {c.allow, c.force}), c.expected);
    // Through the real question: the buttons of the two colours sit the other way round.
    ui.SetFlipPolicy({c.allow, c.force});
    EXPECT_EQ(pointing::AskFlip(ui, c.colour), c.expected);
  }
  EXPECT_EQ(said.size(), std::size(cases));  // every answer is told to the client
}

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

TEST(IndiUi, BoxesAndOtherDialogsTakeTheirDefaultsAndAreTold) {
  test::FakeMainThread mainThread;
  std::vector<std::string> said;
  IndiUi ui(mainThread, [&](const std::string& text) { said.push_back(text); });
  const platform::ModalResult box = ui.Ask(
      {"search_failed", "Voulez-vous poursuivre quand même ?", platform::BoxKind::Confirmation,
       platform::BoxButtons::YesNo, platform::ModalResult::No});
  EXPECT_EQ(box, platform::ModalResult::No);
  ChoiceDialog dialog;
  EXPECT_EQ(ui.RunModal(dialog), platform::ModalResult::Ok);
  EXPECT_EQ(dialog.chosen, 2);
  auto wait = ui.ShowWaitBox({"Lecture version firmware et init ZELT32....", ""});
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], "Voulez-vous poursuivre quand même ?");
  EXPECT_EQ(said[2], "Lecture version firmware et init ZELT32....");
}

TEST(IndiUnits, LongitudesAndAngles) {
  struct Case {
    double indiDegrees;
    double coreRadians;
  };
  const Case cases[] = {{6, -6 * kPi / 180}, {354, 6 * kPi / 180}, {-6, 6 * kPi / 180},     {0, 0},
                        {180, -kPi},         {-180, -kPi},         {359.5, 0.5 * kPi / 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indiDegrees);
    EXPECT_NEAR(CoreLongitude(c.indiDegrees), c.coreRadians, 1e-12);
  }
  EXPECT_NEAR(IndiLongitude(-6 * kPi / 180), 6, 1e-9);
  EXPECT_NEAR(IndiLongitude(6 * kPi / 180), 354, 1e-9);
  EXPECT_DOUBLE_EQ(IndiLongitude(0), 0);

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
  EXPECT_EQ(GuidePulse(GuideDirection::East, 60000)->alphaMs, 60000);
  EXPECT_FALSE(GuidePulse(GuideDirection::East, 60001).has_value());
  EXPECT_FALSE(GuidePulse(GuideDirection::North, 70000).has_value());  // would wrap 16 bits

  EXPECT_EQ(CoreSpeedIndex(0), 2);  // guide: the correction speed
  EXPECT_EQ(CoreSpeedIndex(1), 1);
  EXPECT_EQ(CoreSpeedIndex(2), 0);  // fast pointing
  EXPECT_EQ(CoreSpeedIndex(7), 2);
}

TEST(IndiUnits, ClientSiteReplacesAKeptSiteOnlyWhenAsked) {
  EXPECT_TRUE(AcceptClientSite(false, false));
  EXPECT_TRUE(AcceptClientSite(true, true));
  EXPECT_FALSE(AcceptClientSite(true, false));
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
  const MountOptions options = ToMountOptions(v);

  config::MemorySettings store;
  WriteMountOptions(*store.Open(), options);
  config::StartupValues landed;
  for (const platform::NamedValue& named : store.values().all()) {
    SCOPED_TRACE(named.name);
    const config::SettingRow* row = config::FindSetting(named.name);
    ASSERT_NE(row, nullptr);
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
  MountOptionValues v;
  v.backlash = true;
  v.backlashArcmin = 30;
  ApplyMountOptions(settings, ToMountOptions(v), /*parking=*/true);
  // The park keeps compensation off until it ends, then restores the saved flag.
  EXPECT_FALSE(settings.backlash.Backlash_Activated);
  EXPECT_TRUE(settings.backlash.savedActivated);
  EXPECT_EQ(settings.backlash.stepsAlpha, 6400);  // 4608000 x 30 / 60 / 360
  EXPECT_EQ(settings.backlash.stepsDelta, 3200);
  v.backlash = false;
  ApplyMountOptions(settings, ToMountOptions(v), /*parking=*/false);
  EXPECT_FALSE(settings.backlash.Backlash_Activated);
  EXPECT_FALSE(settings.backlash.savedActivated);
}

TEST(IndiClientClock, DatesFollowTheClientFromItsTime) {
  test::FakeClock base;
  base.SetNow(45000.25);
  base.SetUtcBiasMinutes(-60);  // UTC = local - 1 h
  ClientClock clock(base);
  EXPECT_DOUBLE_EQ(clock.UtcNow(), base.UtcNow());
  const double offset = clock.SetUtc(base.UtcNow() + 30.0 / 86400);
  EXPECT_NEAR(offset, 30, 1e-3);
  EXPECT_NEAR((clock.Now() - base.Now()) * 86400, 30, 1e-3);
  base.SetNow(45000.5);
  EXPECT_NEAR((clock.UtcNow() - base.UtcNow()) * 86400, 30, 1e-3);
  EXPECT_EQ(clock.PerformanceCounter(), base.PerformanceCounter());
}

}  // namespace
}  // namespace zelt::indi
