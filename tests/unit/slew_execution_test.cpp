// The slew as the seeker exports run it, on fake axes: which orders start the axes, when the
// delay timer starts the second one, what the end test reports, and what a stop, a refused
// flip and a failed position update leave behind.
#include "pointing/slew_execution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "pointing/flip_dialog.h"
#include "support/scripted_ui.h"
#include "support/slew_fakes.h"

namespace zelt::pointing {
namespace {

using test::SlewFixture;

int32_t Steps(double radians) {
  return RoundToInt32(4608000 * radians / kTwoPi);
}

// "axe 0 1466" -> {"axe 0", 1466}; "move a d" -> {"move", a, d}.
struct Parsed {
  std::string head;
  std::vector<long> numbers;
};
Parsed Parse(const std::string& order) {
  std::istringstream in(order);
  Parsed p;
  in >> p.head;
  std::string word;
  while (in >> word) p.numbers.push_back(std::stol(word));
  return p;
}

// An order "axe <axis> <steps>" within one step of `steps`.
void ExpectAxe(const std::string& order, int axis, int32_t steps) {
  const Parsed p = Parse(order);
  ASSERT_EQ(p.head, "axe") << order;
  ASSERT_EQ(p.numbers.size(), 2u) << order;
  EXPECT_EQ(p.numbers[0], axis) << order;
  EXPECT_NEAR(p.numbers[1], steps, 1) << order;
}

bool Logged(const SlewFixture& f, const std::string& line) {
  const std::vector<std::string> lines = f.LogTexts();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(line) != std::string::npos; });
}

TEST(SlewExecution, ForkRisingDeclinationStartsBothAxesAtOnce) {
  SlewFixture f;
  f.PointAt(0, 0.2);
  double ra = f.RaAt(0.3);
  ASSERT_EQ(f.slew->Start(ra, 0.5, 0.8, 0.1), SlewStart::Started);
  ASSERT_EQ(f.axes.orders.size(), 1u);
  const Parsed p = Parse(f.axes.orders[0]);
  EXPECT_EQ(p.head, "move");
  EXPECT_NEAR(p.numbers[0], Steps(0.3), 1);
  EXPECT_NEAR(p.numbers[1], Steps(0.3), 1);
  EXPECT_FALSE(f.delayTimer.running);
  EXPECT_FALSE(f.slew->Pending());
  ASSERT_TRUE(f.slew->Last());
  EXPECT_EQ(f.slew->Last()->dec, 0.5);
  EXPECT_TRUE(f.storedSides.empty());  // a fork mount has no pier side
  EXPECT_TRUE(Logged(f, "End Slewing"));
}

// A long Alpha move and a short southward Delta move: Alpha alone, then Delta from the tick at
// which the hour angle has passed the trigger, in either direction of the Alpha move.
TEST(SlewExecution, ForkLowersTheDeclinationFromTheDelayTimer) {
  const struct {
    const char* name;
    double fromHourAngle, toHourAngle;
    double before, after;  // hour angles of a tick short of the trigger and past it
  } cases[] = {
      {"westwards", -1.0, 1.0, 0.9, 0.96},
      {"eastwards", 1.0, -1.0, -0.9, -0.96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlewFixture f;
    f.PointAt(c.fromHourAngle, 0.5);
    double ra = f.RaAt(c.toHourAngle);
    ASSERT_EQ(f.slew->Start(ra, 0.45, 0.8, 0.1), SlewStart::Started);
    ASSERT_EQ(f.axes.orders.size(), 1u);
    ExpectAxe(f.axes.orders[0], 0, Steps(c.toHourAngle - c.fromHourAngle));
    EXPECT_TRUE(f.delayTimer.running);

    f.axes.moving[0] = true;
    f.PointAt(c.before, 0.5);
    f.slew->DelayTick();
    EXPECT_EQ(f.axes.orders.size(), 1u);
    EXPECT_TRUE(f.delayTimer.running);

    f.PointAt(c.after, 0.5);
    f.slew->DelayTick();
    ASSERT_EQ(f.axes.orders.size(), 2u);
    ExpectAxe(f.axes.orders[1], 1, Steps(-0.05));
    EXPECT_FALSE(f.delayTimer.running);
    f.slew->DelayTick();  // fired once only
    EXPECT_EQ(f.axes.orders.size(), 2u);
  }
}

SlewFixture& German(SlewFixture& f) {
  f.settings.Monture_Allemande = true;
  MountGeometry& g = f.settings.geometry;
  g.Angle_horaire_critique_Est = -0.5;
  g.Angle_horaire_critique_Ouest = 0.5;
  g.Declinaison_Critique_Est = 0.3;
  g.Declinaison_Critique_Ouest = 0.3;
  g.Angle_horaire_Retournement = 0;
  g.Rayon_minimal = 0.05;
  g.Retournement_Autorise = true;
  return f;
}

// Tube east, deep in the east zone (hour angle -1, declination 0.6): Alpha leaves the zone
// first; Delta starts at the first tick with the Alpha-axis angle above hE (= -0.5 - pi/2 on the
// hour-angle scale -0.5), and the tube side of the target is stored.
TEST(SlewExecution, GermanLeavesTheEastZoneAlphaFirst) {
  SlewFixture f;
  German(f);
  f.position.SetTubeWest(false);
  f.PointAt(-1.0, 0.6);
  double ra = f.RaAt(0.3);
  ASSERT_EQ(f.slew->Start(ra, 0.4, 0.8, 0.1), SlewStart::Started);
  ASSERT_EQ(f.axes.orders.size(), 1u);
  ExpectAxe(f.axes.orders[0], 0, Steps(1.3));
  f.axes.moving[0] = true;

  f.PointAt(-0.6, 0.6);  // past the trigger hE - u, still in the zone
  f.slew->DelayTick();
  EXPECT_EQ(f.axes.orders.size(), 1u);
  f.PointAt(-0.45, 0.6);
  f.slew->DelayTick();
  ASSERT_EQ(f.axes.orders.size(), 2u);
  ExpectAxe(f.axes.orders[1], 1, Steps(-0.2));
  EXPECT_EQ(f.storedSides, std::vector<bool>{false});
  EXPECT_FALSE(f.position.TubeWest());
}

// END: busy while an axis or the take-up is busy, and while the second axis still waits for
// the delay timer even though the first axis has stopped.
TEST(SlewExecution, EndCountsTheWaitingSecondAxisAsSlewing) {
  SlewFixture f;
  f.PointAt(-1.0, 0.5);
  double ra = f.RaAt(1.0);
  ASSERT_EQ(f.slew->Start(ra, 0.45, 0.8, 0.1), SlewStart::Started);
  EXPECT_TRUE(f.slew->Slewing());  // first axis stopped, second not yet started
  f.axes.moving[0] = true;
  f.PointAt(1.0, 0.5);
  f.slew->DelayTick();
  f.axes.moving[0] = false;
  f.axes.moving[1] = true;
  EXPECT_TRUE(f.slew->Slewing());
  f.axes.moving[1] = false;
  f.axes.takeUpPending = true;
  EXPECT_TRUE(f.slew->Slewing());
  f.axes.takeUpPending = false;
  EXPECT_FALSE(f.slew->Slewing());
}

TEST(SlewExecution, StopDropsTheSecondAxisAndTheTakeUp) {
  SlewFixture f;
  f.backlash.extra = 100;
  f.PointAt(-1.0, 0.5);
  double ra = f.RaAt(1.0);
  ASSERT_EQ(f.slew->Start(ra, 0.45, 0.8, 0.1), SlewStart::Started);
  EXPECT_TRUE(Logged(f, "Backslash enabled"));
  f.slew->Abort();
  EXPECT_TRUE(f.backlash.dropped);
  EXPECT_FALSE(f.delayTimer.running);
  ASSERT_EQ(f.axes.orders.size(), 3u);
  EXPECT_EQ(f.axes.orders[1], "stop 0");
  EXPECT_EQ(f.axes.orders[2], "stop 1");
  f.PointAt(1.0, 0.5);
  f.slew->DelayTick();
  EXPECT_EQ(f.axes.orders.size(), 3u);
  EXPECT_FALSE(f.slew->Slewing());
}

// A stop that comes while the slew's first order waits for its axis (the wait pumps the host's
// messages) ends the slew: nothing of it is sent, no second axis waits for the delay timer and
// no take-up is armed, whichever way the slew starts.
TEST(SlewExecution, AStopInsideTheStartWaitEndsTheSlew) {
  const struct {
    const char* name;
    double toHourAngle, toDec;
  } cases[] = {{"second axis delayed", 1.0, 0.45}, {"both at once", 0.3, 0.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlewFixture f;
    f.backlash.extra = 100;
    f.PointAt(-1.0, 0.5);
    f.axes.beforeMove = [&] { f.axes.Revoke(); };
    double ra = f.RaAt(c.toHourAngle);
    EXPECT_EQ(f.slew->Start(ra, c.toDec, 0.8, 0.1), SlewStart::Stopped);
    EXPECT_TRUE(f.axes.orders.empty());
    EXPECT_FALSE(f.slew->Pending());
    EXPECT_FALSE(f.delayTimer.running);
    EXPECT_FALSE(f.backlash.takeUpStarted);
    f.PointAt(1.0, 0.5);
    f.slew->DelayTick();
    EXPECT_TRUE(f.axes.orders.empty());
    EXPECT_FALSE(f.slew->Slewing());
  }
}

// A second axis started by a tick from an earlier decision is dropped when a stop came since,
// even if nothing disabled the timer (a stop made off the host's thread).
TEST(SlewExecution, TheDelayTickSendsNothingDecidedBeforeAStop) {
  SlewFixture f;
  f.PointAt(-1.0, 0.5);
  double ra = f.RaAt(1.0);
  ASSERT_EQ(f.slew->Start(ra, 0.45, 0.8, 0.1), SlewStart::Started);
  f.axes.onRevoke = nullptr;
  f.axes.Revoke();
  f.PointAt(1.0, 0.5);
  f.slew->DelayTick();
  EXPECT_EQ(f.axes.orders.size(), 1u);
  EXPECT_FALSE(f.slew->Pending());
  EXPECT_FALSE(f.delayTimer.running);
}

// A GoTo asked while an axis still moves stops it and plans only once the axes rest.
TEST(SlewExecution, AGotoWhileAnAxisMovesStopsItFirst) {
  SlewFixture f;
  f.PointAt(-1.0, 0.2);
  f.axes.moving[1] = true;
  double ra = f.RaAt(0.3);
  ASSERT_EQ(f.slew->Start(ra, 0.5, 0.8, 0.1), SlewStart::Started);
  ASSERT_EQ(f.axes.orders.size(), 2u);
  EXPECT_EQ(f.axes.orders[0], "halt");
  EXPECT_EQ(Parse(f.axes.orders[1]).head, "move");
}

// The delay timer's tick that fails ends the slew (no second axis, no take-up) and the host's
// next end-of-slew poll raises its error, once.
TEST(SlewExecution, AFailedDelayTickReachesTheNextEndPollOnce) {
  SlewFixture f;
  f.PointAt(-1.0, 0.5);
  double ra = f.RaAt(1.0);
  ASSERT_EQ(f.slew->Start(ra, 0.45, 0.8, 0.1), SlewStart::Started);
  f.axes.failMoves = true;
  f.PointAt(1.0, 0.5);
  EXPECT_NO_THROW(f.slew->DelayTick());
  EXPECT_FALSE(f.slew->Pending());
  EXPECT_FALSE(f.delayTimer.running);
  EXPECT_TRUE(f.backlash.dropped);
  try {
    f.slew->Slewing();
    ADD_FAILURE() << "the end poll did not raise";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "no answer");
  }
  EXPECT_FALSE(f.slew->Slewing());
  EXPECT_TRUE(Logged(f, "Exception dans TTimerRetardateur.TimerEvent : no answer"));
}

// The first axis stops short of a trigger it can never reach: the second axis starts at the
// next tick rather than never.
TEST(SlewExecution, SecondAxisStartsOnceTheFirstHasStopped) {
  SlewFixture f;
  f.PointAt(-1.0, 0.5);
  double ra = f.RaAt(1.0);
  ASSERT_EQ(f.slew->Start(ra, 0.45, 0.8, 0.1), SlewStart::Started);
  f.PointAt(0.2, 0.5);  // short of the trigger, Alpha at rest
  f.slew->DelayTick();
  ASSERT_EQ(f.axes.orders.size(), 2u);
  ExpectAxe(f.axes.orders[1], 1, Steps(-0.05));
}

// A slew to the current position on a German mount is a flip request.
TEST(SlewExecution, FlipRequests) {
  const struct {
    const char* name;
    bool allowed;
    FlipAnswer answer;
    SlewStart result;
    size_t questions;
    bool moved;
  } cases[] = {
      {"given up", true, FlipAnswer::GiveUp, SlewStart::Declined, 1, false},
      {"confirmed", true, FlipAnswer::GoAhead, SlewStart::Started, 1, true},
      {"not allowed", false, FlipAnswer::GoAhead, SlewStart::Started, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlewFixture f;
    German(f).settings.geometry.Retournement_Autorise = c.allowed;
    f.flipAnswer = c.answer;
    f.position.SetTubeWest(true);
    f.PointAt(-0.2, 0.4);
    double ra = f.position.Position().Alpha;
    EXPECT_EQ(f.slew->Start(ra, 0.4, 0.8, 0.1), c.result);
    EXPECT_EQ(f.asked.size(), c.questions);
    if (c.result == SlewStart::Declined) {
      EXPECT_TRUE(f.axes.orders.empty());
      EXPECT_FALSE(f.slew->Last());
      EXPECT_TRUE(f.storedSides.empty());
      EXPECT_TRUE(f.position.TubeWest());
      continue;
    }
    ASSERT_EQ(f.axes.orders.size(), 1u);
    const Parsed p = Parse(f.axes.orders[0]);
    EXPECT_EQ(p.head, "move");
    EXPECT_EQ(p.numbers[0] != 0, c.moved) << f.axes.orders[0];
    EXPECT_EQ(f.position.TubeWest(), !c.moved);
  }
}

TEST(SlewExecution, FailedPositionUpdateSendsNothing) {
  SlewFixture f;
  f.reader.refreshWorks = false;
  double ra = 1.0;
  EXPECT_EQ(f.slew->Start(ra, 0.4, 0.8, 0.1), SlewStart::RefreshFailed);
  EXPECT_TRUE(f.axes.orders.empty());
  EXPECT_FALSE(f.slew->Last());
  EXPECT_TRUE(Logged(f, "End Slew with error!"));
}

// Nobody answers (the default), a closed window and the buttons.
TEST(FlipDialog, SafeAnswersAndButtons) {
  const struct {
    FlipColour colour;
    const char* answer;  // queued answer word; "" for the default
    FlipAnswer expected;
  } cases[] = {
      {FlipColour::Red, "", FlipAnswer::GiveUp},
      {FlipColour::Green, "", FlipAnswer::GiveUp},
      {FlipColour::Red, "perseverer", FlipAnswer::GoAhead},
      {FlipColour::Red, "renoncer", FlipAnswer::GiveUp},
      {FlipColour::Green, "confirmer", FlipAnswer::GoAhead},
      {FlipColour::Green, "annuler", FlipAnswer::GiveUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.colour == FlipColour::Red ? "red " : "green ") + c.answer);
    test::ScriptedUi ui;
    if (*c.answer) ui.Answer("*", c.answer);
    EXPECT_EQ(AskFlip(ui, c.colour), c.expected);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].id, c.colour == FlipColour::Red ? "flip_red" : "flip_green");
  }
  for (FlipColour colour : {FlipColour::Red, FlipColour::Green}) {
    FlipDialog dialog(colour);
    dialog.CloseBox();
    EXPECT_EQ(dialog.Result(), platform::ModalResult::Cancel);
    EXPECT_EQ(*dialog.Model().Answer(), FlipAnswer::GiveUp);
  }
}

}  // namespace
}  // namespace zelt::pointing
