// The night's steps file: every step's words, the angle notations, and the lines refused with
// their line numbers. The default night built into the harness must parse.
#include "tools/host/night_steps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/numbers.h"

namespace zelt::harness {
namespace {

// One hour of angle in radians: 24 hours make 2π, so an hour is π/12.
constexpr double kHour = kPi / 12;
constexpr double kDegree = kPi / 180;

// A bare hour angle counts in hours, and its sign applies to every part. For example, 1h30m36s is
// 1 + 30/60 + 36/3600 = 1.51 h. Minutes of 60, hours of 25 and unknown letters are refused.
// Declinations count in degrees, marked by d or °, and 91 is refused.
TEST(NightSteps, AngleNotations) {
  const struct {
    const char* text;
    bool hourAngle;  // else a declination
    bool ok;
    double radians;
  } cases[] = {
      {"-2", true, true, -2 * kHour},
      {"+0.25h", true, true, 0.25 * kHour},
      {"-1h30m", true, true, -1.5 * kHour},
      {"1h30m36s", true, true, 1.51 * kHour},
      {"-0h30m", true, true, -0.5 * kHour},  // the sign of a zero hour still counts
      {"1.5h30m", true, false, 0},           // a fraction only in the last part
      {"1h60m", true, false, 0},
      {"25", true, false, 0},
      {"1h30x", true, false, 0},
      {"", true, false, 0},
      {"--1", true, false, 0},
      {"+65.5", false, true, 65.5 * kDegree},
      {"20°", false, true, 20 * kDegree},
      {"-10d30m", false, true, -10.5 * kDegree},
      {"-10°30m", false, true, -10.5 * kDegree},
      {"91", false, false, 0},
      {"east", false, false, 0},
  };
  for (const auto& c : cases) {
    // Seeded with 99 so that a successful parse must overwrite it. After a refusal the value is
    // not checked.
    double radians = 99;
    const bool ok =
        c.hourAngle ? ParseHourAngle(c.text, radians) : ParseDeclination(c.text, radians);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) EXPECT_NEAR(radians, c.radians, 1e-12) << c.text;
  }
}

TEST(NightSteps, EveryStepWithItsValues) {
  const NightPlan plan = ParseNight(
      "# a night\n"
      "site 48.85 -2.35   # Paris\n"
      "set Monture_Allemande yes\n"
      "set Angle_horaire_critique_Est -30min\n"
      "set Declinaison_Critique_Est 50deg\n"
      "set Park_AH 6h\n"
      "set Port 3\n"
      "answer flip_green confirmer\n"
      "\n"
      "connect search parked\n"
      "connect 7\n"
      "poll 2\n"
      "calibrate -3h +10\n"
      "goto -2h +20 west   # stays west\n"
      "goto here EAST\n"
      "guide 12 300\n"
      "king on\n"
      "solar 5\n"
      "moon 4\n"
      "sidereal\n"
      "park +6h +89\n"
      "unpark\r\n"
      "close\n");
  ASSERT_TRUE(plan.errors.empty()) << plan.errors.front();
  ASSERT_EQ(plan.steps.size(), 21u);
  const auto& s = plan.steps;
  EXPECT_EQ(s[0].kind, StepKind::Site);
  EXPECT_NEAR(s[0].first, 48.85 * kDegree, 1e-12);
  EXPECT_NEAR(s[0].second, -2.35 * kDegree, 1e-12);
  EXPECT_EQ(s[0].note, "Paris");
  EXPECT_EQ(s[0].line, 2);
  // A flag's "yes" reads as value 1. Set values take units: -30min is -0.5 h, 50deg and 6h convert
  // to radians, and a plain 3 stays a number that is not a flag.
  EXPECT_EQ(s[1].name, "Monture_Allemande");
  EXPECT_TRUE(s[1].isFlag);
  EXPECT_EQ(s[1].value, 1);
  EXPECT_NEAR(s[2].value, -0.5 * kHour, 1e-12);
  EXPECT_NEAR(s[3].value, 50 * kDegree, 1e-12);
  EXPECT_NEAR(s[4].value, 6 * kHour, 1e-12);
  EXPECT_EQ(s[5].value, 3);
  EXPECT_FALSE(s[5].isFlag);
  EXPECT_EQ(s[6].kind, StepKind::Answer);
  EXPECT_EQ(s[6].name, "flip_green");
  EXPECT_EQ(s[6].word, "confirmer");
  EXPECT_EQ(s[7].kind, StepKind::Connect);
  EXPECT_EQ(s[7].count, 0);  // the search
  EXPECT_TRUE(s[7].on);      // found parked
  EXPECT_EQ(s[8].count, 7);
  EXPECT_FALSE(s[8].on);
  EXPECT_EQ(s[9].kind, StepKind::Poll);
  EXPECT_EQ(s[9].count, 2);
  EXPECT_EQ(s[10].kind, StepKind::Calibrate);
  EXPECT_NEAR(s[10].first, -3 * kHour, 1e-12);
  EXPECT_EQ(s[11].kind, StepKind::Goto);
  EXPECT_NEAR(s[11].second, 20 * kDegree, 1e-12);
  EXPECT_EQ(s[11].side, PierSide::West);
  // The step's text drops the trailing comment and its spaces, and the comment is kept as the
  // note.
  EXPECT_EQ(s[11].text, "goto -2h +20 west");
  EXPECT_EQ(s[11].note, "stays west");
  EXPECT_EQ(s[12].kind, StepKind::GotoHere);
  EXPECT_EQ(s[12].side, PierSide::East);
  EXPECT_EQ(s[13].kind, StepKind::Guide);
  EXPECT_EQ(s[13].count, 12);
  EXPECT_EQ(s[13].milliseconds, 300);
  EXPECT_EQ(s[14].kind, StepKind::King);
  EXPECT_TRUE(s[14].on);
  EXPECT_EQ(s[15].kind, StepKind::Solar);
  EXPECT_EQ(s[16].kind, StepKind::Moon);
  EXPECT_EQ(s[17].kind, StepKind::Sidereal);
  EXPECT_EQ(s[18].kind, StepKind::Park);
  EXPECT_NEAR(s[18].second, 89 * kDegree, 1e-12);
  EXPECT_EQ(s[19].kind, StepKind::Unpark);  // a Windows line end is fine
  EXPECT_EQ(s[20].kind, StepKind::Close);
}

// Each bad line gives exactly one error, in line order and numbered from 1, and leaves no step.
// Missing values, out-of-range numbers and extra words ("close now") are all refused, so only the
// final close survives.
TEST(NightSteps, RefusedLinesAreReportedWithTheirNumbers) {
  const NightPlan plan = ParseNight(
      "walk 3\n"
      "goto -2h\n"
      "goto -2h +95\n"
      "goto +1h +20 north\n"
      "guide 12\n"
      "guide 0 300\n"
      "connect COM1\n"
      "connect search now\n"
      "king maybe\n"
      "set Monture_Allemande\n"
      "set Park_AH 6x\n"
      "site 95 0\n"
      "close now\n"
      "poll\n"
      "close\n");
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.steps[0].kind, StepKind::Close);
  ASSERT_EQ(plan.errors.size(), 14u);
  EXPECT_EQ(plan.errors[0], "line 1: unknown step 'walk'");
  EXPECT_EQ(plan.errors[2], "line 3: not a declination: '+95'");
  EXPECT_EQ(plan.errors[3], "line 4: not a side: 'north'");
  EXPECT_EQ(plan.errors[6], "line 7: not a port: 'COM1'");
  EXPECT_EQ(plan.errors[10], "line 11: not a value: '6x'");
  EXPECT_EQ(plan.errors[13], "line 14: poll needs a number of seconds (1 to 3600)");
}

// The built-in night must parse cleanly and include at least three gotos, counting goto here.
TEST(NightSteps, TheDefaultNightParses) {
  const NightPlan plan = ParseNight(DefaultNightText());
  EXPECT_TRUE(plan.errors.empty()) << plan.errors.front();
  int gotos = 0;
  for (const NightStep& step : plan.steps)
    if (step.kind == StepKind::Goto || step.kind == StepKind::GotoHere) ++gotos;
  EXPECT_GE(gotos, 3);
}

}  // namespace
}  // namespace zelt::harness
