/*
 * Tests the park target formulas and `ParkSequence`, which carries out a park as three slews
 * through the `ParkActions` interface. `Start` makes the first slew, to sidereal angle minus hour
 * angle, and returns that slew's result. Each later `Tick` with idle axes moves to the next phase:
 * a second slew offset by 0.002 rad when backlash was active, then a stop of all axes before the
 * third slew. A last idle tick then marks the mount parked. A slew that throws leaves the phase
 * unchanged, so the next tick tries it again.
 */
#include "pointing/park_sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/numbers.h"

namespace zelt::pointing {
namespace {

// Degrees to radians.
constexpr double kDeg = kPi / 180;

TEST(ParkTargets, OffsetsAndClamps) {
  const struct {
    const char* name;
    double sidereal, hourAngle, dec;
    bool backlash, positive;
    double ra, expectedDec;
  } cases[] = {
      {"backlash off: the park position", 2.0, 0.5, 0.3, false, true, 1.5, 0.3},
      {"positive overshoot", 2.0, 0.5, 0.3, true, true, 1.502, 0.302},
      {"negative overshoot", 2.0, 0.5, 0.3, true, false, 1.502, 0.298},
      {"clamped at the north pole", 2.0, 0.5, 89.95 * kDeg, true, true, 1.502, kPi / 2},
      {"clamped at the south pole", 2.0, 0.5, -89.95 * kDeg, true, false, 1.502, -kPi / 2},
      {"ra brought into one turn", 0.1, 0.5, 0.0, true, true, kTwoPi - 0.398, 0.002},
  };
  for (const auto& c : cases) {
    const ParkTarget t = SecondParkTarget(c.sidereal, c.hourAngle, c.dec, c.backlash, c.positive);
    EXPECT_NEAR(t.ra, c.ra, 1e-12) << c.name;
    EXPECT_NEAR(t.dec, c.expectedDec, 1e-15) << c.name;
  }
  // The clamp yields exactly π/2, not merely a value near it.
  EXPECT_EQ(SecondParkTarget(2.0, 0.5, 89.95 * kDeg, true, true).dec, kPi / 2);

  const ParkTarget third = ThirdParkTarget(0.1, 0.5, 0.3);
  EXPECT_NEAR(third.ra, kTwoPi - 0.4, 1e-12);
  EXPECT_EQ(third.dec, 0.3);
  // 0.1 − 0.5 = −0.4, left negative, unlike the second and third targets.
  EXPECT_NEAR(ParkRightAscension(0.1, 0.5), -0.4, 1e-15);  // the first slew's, not wrapped
}

class RecordingActions : public ParkActions {
 public:
  void Log(const std::string& line) override { events.push_back(line); }
  // While `failSlews` is positive, each call uses up one failure and throws before recording
  // anything.
  bool Slew(const ParkTarget& target) override {
    if (failSlews > 0) {
      --failSlews;
      throw std::runtime_error("no answer");
    }
    events.push_back("slew " + ShortestText(target.ra) + " " + ShortestText(target.dec));
    return slewResult;
  }
  void StopAll() override { events.push_back("stop all"); }
  void MarkParked() override { events.push_back("parked"); }

  std::vector<std::string> events;
  int failSlews = 0;
  bool slewResult = true;
};

TEST(ParkSequence, ThreeSlewsThenParked) {
  ParkSequence park;
  RecordingActions actions;
  actions.slewResult = false;  // the first slew's result is the park's result
  // The arguments are hour angle 0.5, declination 0.25 and sidereal angle 0.25, so the first slew
  // goes to 0.25 − 0.5 = −0.25.
  EXPECT_FALSE(park.Start(0.5, 0.25, 0.25, actions));
  EXPECT_TRUE(park.Parking());

  ParkTick tick;
  tick.siderealAngle = 2.5;
  tick.backlashWasActive = true;
  tick.lastDeltaOvershootPositive = false;
  // Ticks advance only while `axesIdle` is true; the phase holds otherwise.
  park.Tick(tick, actions);  // axes still busy: nothing
  tick.axesIdle = true;
  park.Tick(tick, actions);
  tick.siderealAngle = 2.75;
  // The third slew uses this tick's sidereal angle: 2.75 − 0.5 = 2.25, preceded by a stop of all
  // axes.
  park.Tick(tick, actions);
  EXPECT_TRUE(park.Parking());
  tick.axesIdle = false;
  park.Tick(tick, actions);
  tick.axesIdle = true;
  // An idle tick after the third slew marks the mount parked and ends the park.
  park.Tick(tick, actions);
  EXPECT_FALSE(park.Parking());
  park.Tick(tick, actions);  // idle: nothing more

  const ParkTarget second = SecondParkTarget(2.5, 0.5, 0.25, true, false);
  const std::string secondText = ShortestText(second.ra) + " " + ShortestText(second.dec);
  const std::vector<std::string> expected = {
      "Park: 1st slew 0.5 0.25",
      "slew -0.25 0.25",
      "Park: end order 1st slew",
      "Park: 2nd slewing " + secondText,
      "slew " + secondText,
      "Park: end 2nd slewing",
      "Park: 3rd slewing 2.25 0.25",
      "stop all",
      "slew 2.25 0.25",
      "Park: End 3rd slewing",
      "parked",
      "Park: Parking is over, STATUS Parked done !",
  };
  EXPECT_EQ(actions.events, expected);
}

TEST(ParkSequence, AFailedStepIsTriedAgainAtTheNextTick) {
  ParkSequence park;
  RecordingActions actions;
  actions.failSlews = 1;
  // A first slew that throws leaves no park under way, so the next `Start` begins afresh.
  EXPECT_THROW(park.Start(0.5, 0.25, 0.25, actions), std::runtime_error);
  EXPECT_FALSE(park.Parking());  // no park under way after a first slew that raised

  ASSERT_TRUE(park.Start(0.5, 0.25, 0.25, actions));
  ParkTick tick;
  tick.axesIdle = true;
  tick.siderealAngle = 1.0;
  actions.failSlews = 1;
  // The failed second slew leaves the phase at `SecondSlewDue`, and the tick below retries it.
  EXPECT_THROW(park.Tick(tick, actions), std::runtime_error);
  EXPECT_EQ(park.CurrentPhase(), ParkSequence::Phase::SecondSlewDue);
  actions.events.clear();
  park.Tick(tick, actions);
  EXPECT_EQ(park.CurrentPhase(), ParkSequence::Phase::ThirdSlewDue);
  // The retried step logs, slews, and logs its end.
  ASSERT_EQ(actions.events.size(), 3u);
  // Sidereal 1.0 − 0.5 = 0.5, with no offset because `backlashWasActive` defaults to false.
  EXPECT_EQ(actions.events[1], "slew 0.5 0.25");  // backlash was off: no offsets

  park.Reset();
  EXPECT_FALSE(park.Parking());
}

}  // namespace
}  // namespace zelt::pointing
