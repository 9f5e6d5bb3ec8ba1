/*
 * Checks the German-mount pointing rules: the conversion from hour angle and declination to the
 * mechanical Alpha and Delta angles, the log lines of the current-position computation, and
 * PlanGermanSlew's choice of pier side. The helpers build a geometry and a slew input whose
 * current mechanical angles come from CalculePositionMonture, so each case is written as hour
 * angles and declinations and run on a northern and a southern site. GermanTarget is then checked
 * to turn a plan and the user's answer to its flip question into a target or into no slew.
 * GetMountAfterPointing's side codes are checked at the edges of a half turn.
 */
#include "pointing/german_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/format.h"
#include "common/numbers.h"
#include "pointing/flip_questions.h"
#include "pointing/mount_angles.h"

namespace zelt::pointing {
namespace {

// Degrees to radians; Rayon_minimal and the small hour-angle steps in the cases are built with it.
constexpr double kDeg = kPi / 180;
constexpr double kSidereal = 2.0;  // local sidereal angle of every case: ra = 2.0 - H

// Flips are allowed, the flip hour angle is 0.1 rad, the critical hour angles are -0.3 and 0.3,
// and the critical declinations are 0.8 rad signed by the hemisphere so that the southern site
// mirrors them; the minimal radius is 5 degrees.
MountGeometry Geometry(double sigma) {
  MountGeometry g;
  g.Retournement_Autorise = true;
  g.Angle_horaire_Retournement = 0.1;
  g.Angle_horaire_critique_Est = -0.3;
  g.Angle_horaire_critique_Ouest = 0.3;
  g.Declinaison_Critique_Est = sigma * 0.8;
  g.Declinaison_Critique_Ouest = sigma * 0.8;
  g.Rayon_minimal = 5 * kDeg;
  return g;
}

// A slew on a northern (sigma 1) or southern (sigma -1) site; declinations are given as seen
// from the northern site and mirrored for the southern one.
GermanSlewInput Slew(double sigma, double h0, double dec0, bool tubeWest, double h1, double dec1) {
  GermanSlewInput in;
  in.geometry = Geometry(sigma);
  // The latitude's sign is what DeltaAxisAngle and TubeWestAfterSlew read to mirror the Delta
  // angle on the southern site.
  in.latitude = sigma * 45 * kDeg;
  in.currentRa = kSidereal - h0;
  in.currentDec = sigma * dec0;
  in.tubeWest = tubeWest;
  // The current mechanical angles come from the same CalculePositionMonture the driver uses, so
  // the plan starts from a pose that agrees with the given tube side.
  PointingInput now;
  now.rightAscension = in.currentRa;
  now.declination = in.currentDec;
  now.hourAngle = h0;
  now.tubeWest = tubeWest;
  now.latitude = in.latitude;
  in.current = CalculePositionMonture(now).angles;
  // Target right ascension is the sidereal angle minus h1, so it agrees with the targetHourAngle
  // given beside it.
  in.targetRa = kSidereal - h1;
  in.targetDec = sigma * dec1;
  in.targetHourAngle = h1;
  return in;
}

TEST(GermanRules, MechanicalAnglesWrapAndMirror) {
  // With the tube west Alpha is H + π/2, with it east H − π/2, wrapped back by a full turn once
  // outside ±π: 2.0 + π/2 ≈ 3.57 exceeds π and loses 2π, while 0.5 + π/2 ≈ 2.07 is kept.
  EXPECT_NEAR(AlphaAxisAngle(2.0, true), 2.0 + kPi / 2 - kTwoPi, 1e-15);
  EXPECT_NEAR(AlphaAxisAngle(-2.0, false), -2.0 - kPi / 2 + kTwoPi, 1e-15);
  EXPECT_NEAR(AlphaAxisAngle(0.5, true), 0.5 + kPi / 2, 1e-15);
  // With the tube west Delta is π/2 − dec, with it east dec − π/2; a negative latitude negates the
  // result, as the second line shows.
  EXPECT_NEAR(DeltaAxisAngle(0.3, true, 0.7), kPi / 2 - 0.3, 1e-15);
  EXPECT_NEAR(DeltaAxisAngle(-0.3, true, -0.7), -(kPi / 2 - 0.3), 1e-15);
  EXPECT_NEAR(DeltaAxisAngle(0.3, false, 0.7), 0.3 - kPi / 2, 1e-15);
  // The tube is west after a slew when Delta and the latitude have the same sign: 0.2 with 0.7 is
  // west, -0.2 with 0.7 east, -0.2 with -0.7 west.
  EXPECT_TRUE(TubeWestAfterSlew(0.2, 0.7));
  EXPECT_FALSE(TubeWestAfterSlew(-0.2, 0.7));
  EXPECT_TRUE(TubeWestAfterSlew(-0.2, -0.7));
}

TEST(GermanRules, CalculePositionMontureLogLines) {
  PointingInput in;
  in.longitude = -0.25;
  in.rightAscension = 1.5;
  in.declination = 0.5;
  in.timeZoneHours = -1;
  in.hourAngle = 0.75;
  in.tubeWest = false;
  in.latitude = 0.8;
  // With the tube east, alpha is 0.75 − π/2 and delta 0.5 − π/2; the first log line prints
  // longitude, right ascension and time zone, and the angle lines use ShortestText so the expected
  // text carries whatever digits the doubles need.
  const CurrentPointing p = CalculePositionMonture(in);
  EXPECT_EQ(p.hourAngle, 0.75);
  EXPECT_NEAR(p.angles.alpha, 0.75 - kPi / 2, 1e-15);
  EXPECT_NEAR(p.angles.delta, 0.5 - kPi / 2, 1e-15);
  const std::vector<std::string> expected = {
      "CalculePositionMonture->AH                  =-0.25 1.5 -1",
      "CalculePositionMonture->AngleHorairePointage=0.75",
      "CalculePositionMonture->LongitudeHorairePointage=" + ShortestText(p.angles.alpha),
      "CalculePositionMonture->AnglePolairePointage    =" + ShortestText(p.angles.delta),
  };
  EXPECT_EQ(p.logLines, expected);
}

// The side and zone decisions, on both hemispheres: the southern case mirrors the declinations
// and must give the same Alpha angle and the mirrored Delta angle.
TEST(GermanRules, SideRadiusAndCriticalZones) {
  const struct {
    const char* name;
    double h0, dec0;
    bool tubeWest;
    double h1, dec1;
    bool endsWest;
  } cases[] = {
      {"far, exactly at hR: east", -1.0, 0.3, true, 0.1, 0.3, false},
      {"far, just before hR: west", 1.0, 0.3, false, 0.1 - 1e-9, 0.3, true},
      {"far, after hR: east", -1.0, 0.3, true, 0.25, 0.5, false},
      {"within radius past hR: stays west", 0.1 - 0.05 * kDeg, 0.3, true, 0.1 + 0.05 * kDeg, 0.3,
       true},
      {"within radius before hR: stays east", 0.1 + 0.05 * kDeg, 0.3, false, 0.1 - 0.05 * kDeg, 0.3,
       false},
      {"west beyond hW0 above dW: flips east", 0.38, 1.0, true, 0.4, 1.0, false},
      {"west beyond hW0 below dW: stays", 0.38, 0.5, true, 0.4, 0.5, true},
      {"east beyond hE0 above dE: flips west", -0.38, 1.0, false, -0.4, 1.0, true},
      {"east beyond hE0 below dE: stays", -0.38, 0.5, false, -0.4, 0.5, false},
  };
  // From the cases: a slew longer than Rayon_minimal ends west while the target hour angle is
  // below 0.1 and east from 0.1 on; a 0.1-degree slew across 0.1 keeps its side; beyond the
  // critical hour angle (0.4 past ±0.3) a declination of 1.0 above 0.8 forces the other side,
  // while 0.5 below it keeps the side.
  for (const auto& c : cases) {
    for (double sigma : {1.0, -1.0}) {
      const GermanSlewInput in = Slew(sigma, c.h0, c.dec0, c.tubeWest, c.h1, c.dec1);
      const GermanPlan plan = PlanGermanSlew(in);
      const bool west = c.endsWest;
      // None of these slews lands on the current position, so none of them may ask a flip
      // question.
      EXPECT_FALSE(plan.question) << c.name;
      EXPECT_NEAR(plan.target.alpha, AlphaAxisAngle(c.h1, west), 1e-12) << c.name << sigma;
      // The expected Delta is mirrored by sigma: a target at declination 0.3 ending west on the
      // southern site gives -(π/2 − 0.3).
      EXPECT_NEAR(plan.target.delta, sigma * (west ? kPi / 2 - c.dec1 : c.dec1 - kPi / 2), 1e-12)
          << c.name << " sigma " << sigma;
      EXPECT_EQ(TubeWestAfterSlew(plan.target.delta, in.latitude), west) << c.name << sigma;
    }
  }
}

// A slew onto the current position is a flip request: with flips not allowed or while parking it
// leaves the mount exactly where it is, otherwise the plan offers the other side and asks red when
// that side lies beyond a critical hour angle (-0.5 past -0.3, or 0.5 past 0.3) above the critical
// declination 0.8, and green otherwise.
TEST(GermanRules, FlipRequests) {
  const struct {
    const char* name;
    double h0, dec0;
    bool tubeWest;
    bool allowed, parking;
    std::optional<FlipColour> question;
  } cases[] = {
      {"not allowed: stays", 0.0, 0.3, true, false, false, std::nullopt},
      {"parking: stays", 0.0, 0.3, true, true, true, std::nullopt},
      {"free position: green", 0.0, 0.3, true, true, false, FlipColour::Green},
      {"from east: green", 0.05, 0.3, false, true, false, FlipColour::Green},
      {"flipped east of hE above dE: red", -0.5, 1.0, true, true, false, FlipColour::Red},
      {"flipped east of hE below dE: green", -0.5, 0.6, true, true, false, FlipColour::Green},
      {"flipped west of hW above dW: red", 0.5, 1.0, false, true, false, FlipColour::Red},
  };
  for (const auto& c : cases) {
    for (double sigma : {1.0, -1.0}) {
      // Target equal to the current hour angle and declination, which is what makes PlanGermanSlew
      // treat the slew as a flip request.
      GermanSlewInput in = Slew(sigma, c.h0, c.dec0, c.tubeWest, c.h0, c.dec0);
      in.geometry.Retournement_Autorise = c.allowed;
      in.parking = c.parking;
      const GermanPlan plan = PlanGermanSlew(in);
      EXPECT_EQ(plan.question, c.question) << c.name << " sigma " << sigma;
      if (!c.question) {
        EXPECT_EQ(plan.target.alpha, in.current.alpha) << c.name;
        EXPECT_EQ(plan.target.delta, in.current.delta) << c.name;
      } else {
        // The other side, reached by exactly half a turn of the Alpha axis (never wrapped).
        EXPECT_NEAR(plan.target.alpha - in.current.alpha, c.tubeWest ? -kPi : kPi, 1e-12);
        // The other side keeps the same sky position with Delta negated.
        EXPECT_EQ(plan.target.delta, -in.current.delta) << c.name;
      }
    }
  }
}

TEST(GermanRules, SlewToTheCurrentPositionIsAlwaysAFlipRequest) {
  // cos(0) cos^2 d + sin^2 d rounds above 1 for many d; the distance must still be 0.
  for (int i = 1; i < 1000; ++i) {
    // Declinations from 0.0015 to about 1.4985 rad, each a zero-length slew that must still be
    // recognised as the current position and so produce a question.
    const double dec = i * 0.0015;
    const GermanPlan plan = PlanGermanSlew(Slew(1, 0.0, dec, true, 0.0, dec));
    ASSERT_TRUE(plan.question) << dec;
  }
}

// The INDI clients' rule: a GoTo to the current position (a client's meridian flip) flips only
// once the hour angle has passed the flip hour angle, whatever Rayon_minimal and the flip
// request switch say; a short slew also follows the hour angle.
TEST(GermanRules, SideByHourAngleFlipsOnlyFromTheWrongSide) {
  const struct {
    const char* name;
    double h0, h1;  // current and target hour angles (flip hour angle 0.1)
    bool tubeWest;  // before
    bool flips;
  } cases[] = {
      {"same position, past the flip HA, tube west", 0.2, 0.2, true, true},
      {"same position, before the flip HA, tube west", 0.0, 0.0, true, false},
      {"same position, past the flip HA, tube east", 0.2, 0.2, false, false},
      {"same position, before the flip HA, tube east", 0.0, 0.0, false, true},
      {"1 degree away across the flip HA", 0.09, 0.09 + kDeg, true, true},
  };
  for (double sigma : {1.0, -1.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " sigma " << sigma);
      // The declination 0.5 stays below the critical 0.8, so no critical zone steers these cases;
      // only the hour angles against 0.1 and the tube side decide.
      GermanSlewInput in = Slew(sigma, c.h0, 0.5, c.tubeWest, c.h1, 0.5);
      in.sideByHourAngle = true;
      // Both values of Retournement_Autorise must give the same side and no question once
      // sideByHourAngle is set.
      for (bool allowed : {false, true}) {
        in.geometry.Retournement_Autorise = allowed;
        const GermanPlan plan = PlanGermanSlew(in);
        EXPECT_FALSE(plan.question);
        // The side after the slew is read from Delta's sign times sigma, so the same check holds
        // on both hemispheres.
        const bool westAfter = sigma * plan.target.delta > 0;
        EXPECT_EQ(westAfter != c.tubeWest, c.flips);
      }
    }
  }
}

TEST(GermanRules, TheAnswerDecidesTheSlew) {
  GermanPlan red;
  red.target = {1.0, -0.5};
  red.question = FlipColour::Red;
  GermanPlan green = red;
  green.question = FlipColour::Green;

  const struct {
    const GermanPlan* plan;
    int action;  // 0 left button, 1 right button, 2 closed by the frame
    bool goes;
  } cases[] = {
      {&red, 0, false},  {&red, 1, true},    {&red, 2, false},
      {&green, 0, true}, {&green, 1, false}, {&green, 2, false},
  };
  // From the cases: a red question slews only on the right button, a green one only on the left,
  // and closing the frame never slews.
  for (const auto& c : cases) {
    std::optional<FlipColour> asked;
    // Drives a FlipQuestionModel as a user would and records the colour, so the test can check
    // that GermanTarget asks the plan's own colour.
    auto ask = [&](FlipColour colour) {
      asked = colour;
      FlipQuestionModel model(colour);
      if (c.action == 2) {
        model.Close();
      } else {
        model.Press(c.action == 0 ? FlipButton::Left : FlipButton::Right);
      }
      // The model has an answer here because Press or Close has just been called.
      return *model.Answer();
    };
    const auto target = GermanTarget(*c.plan, ask);
    EXPECT_EQ(asked, c.plan->question);
    ASSERT_EQ(target.has_value(), c.goes) << c.action;
    if (target) {
      EXPECT_EQ(target->alpha, 1.0);
    }
  }

  // A plan without a question goes straight to its target; the asker, which would give up, must
  // not be called.
  GermanPlan plain;
  plain.target = {0.2, 0.3};
  bool asked = false;
  const auto target = GermanTarget(plain, [&](FlipColour) {
    asked = true;
    return FlipAnswer::GiveUp;
  });
  EXPECT_FALSE(asked);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->delta, 0.3);
}

// Not German gives 0; on a German mount the half turn starting at hR gives 1, while hR + π and a
// hair before hR give 2.
TEST(GermanRules, MountAfterPointing) {
  const double hR = -0.5;
  EXPECT_EQ(GetMountAfterPointing(false, hR, 0.0), 0);
  EXPECT_EQ(GetMountAfterPointing(false, hR, hR), 0);
  EXPECT_EQ(GetMountAfterPointing(true, hR, hR), 1);
  EXPECT_EQ(GetMountAfterPointing(true, hR, hR + kPi), 2);
  EXPECT_EQ(GetMountAfterPointing(true, hR, hR + kPi - 1e-9), 1);
  EXPECT_EQ(GetMountAfterPointing(true, hR, hR - 1e-9), 2);
}

}  // namespace
}  // namespace zelt::pointing
