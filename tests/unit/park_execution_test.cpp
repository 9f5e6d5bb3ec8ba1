// Park and unpark on fake axes: the three slews from the park timer, the backlash switch kept
// off during the park and restored, a stop in the middle, a first slew that fails, and unpark.
#include "pointing/park_execution.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pointing/park_sequence.h"
#include "position/sidereal.h"
#include "support/slew_fakes.h"

namespace zelt::pointing {
namespace {

using test::SlewFixture;

// Each slew of this fork mount from a fixed position is one "move" order.
size_t Slews(const SlewFixture& f) {
  size_t n = 0;
  for (const std::string& order : f.axes.orders) n += order.rfind("move", 0) == 0;
  return n;
}

TEST(ParkExecution, ThreeSlewsThenParkedWithTheBacklashSwitchRestored) {
  for (bool backlashOn : {false, true}) {
    SCOPED_TRACE(backlashOn ? "backlash on" : "backlash off");
    SlewFixture f;
    f.settings.backlash.Backlash_Activated = backlashOn;
    f.PointAt(-1.0, 0.2);
    EXPECT_TRUE(f.parking->Park(0.5, 0.3));
    EXPECT_EQ(Slews(f), 1u);
    EXPECT_TRUE(f.park.Parking());
    EXPECT_FALSE(f.settings.backlash.Backlash_Activated);
    EXPECT_TRUE(f.parkTimer.running);
    ASSERT_TRUE(f.store.stored);
    EXPECT_EQ(f.store.stored->Park_AH, 0.5);
    EXPECT_EQ(f.store.stored->Park_Dec, 0.3);

    f.axes.moving[1] = true;  // the first slew runs
    f.parking->Tick();
    EXPECT_EQ(Slews(f), 1u);
    f.axes.moving[1] = false;
    f.parking->Tick();
    EXPECT_EQ(Slews(f), 2u);
    f.parking->Tick();
    EXPECT_EQ(Slews(f), 3u);
    ASSERT_GE(f.axes.orders.size(), 2u);
    EXPECT_EQ(f.axes.orders[f.axes.orders.size() - 2], "stopall");  // before the last approach
    EXPECT_TRUE(f.park.Parking());
    EXPECT_FALSE(f.park.Parked());
    const size_t ordersBeforeTheEnd = f.axes.orders.size();
    f.parking->Tick();
    EXPECT_EQ(f.axes.orders.size(), ordersBeforeTheEnd);
    EXPECT_FALSE(f.park.Parking());
    EXPECT_TRUE(f.park.Parked());
    EXPECT_FALSE(f.parkTimer.running);
    EXPECT_EQ(f.settings.backlash.Backlash_Activated, backlashOn);
  }
}

// A stop ends the park whenever it comes: between two slews (the slew abort, a stop on the
// host's thread, one the host's thread did not run) or inside a slew's start. Not parking, not
// parked, the backlash switch back, and no tick sends anything more.
TEST(ParkExecution, AStopEndsThePark) {
  const struct {
    const char* name;
    void (*stop)(SlewFixture&);
  } cases[] = {
      {"slew abort", [](SlewFixture& f) { f.slew->Abort(); }},
      {"host stop", [](SlewFixture& f) { f.axes.Revoke(); }},
      {"worker stop",
       [](SlewFixture& f) {
         f.axes.onRevoke = nullptr;
         f.axes.Revoke();
       }},
      {"inside the second slew's start",
       [](SlewFixture& f) {
         f.axes.beforeMove = [&f] { f.axes.Revoke(); };
         f.parking->Tick();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SlewFixture f;
    f.settings.backlash.Backlash_Activated = true;
    f.PointAt(-1.0, 0.2);
    f.parking->Park(0.5, 0.3);
    c.stop(f);
    const size_t orders = f.axes.orders.size();
    for (int tick = 0; tick < 3; ++tick) f.parking->Tick();
    EXPECT_EQ(f.axes.orders.size(), orders);
    EXPECT_FALSE(f.park.Parking());
    EXPECT_FALSE(f.park.Parked());
    EXPECT_FALSE(f.parkTimer.running);
    EXPECT_TRUE(f.settings.backlash.Backlash_Activated);
  }
}

// A park asked again during a park keeps the switch the first one saved; unpark ends a park
// under way.
TEST(ParkExecution, ASecondParkKeepsTheSavedSwitchAndUnparkEndsThePark) {
  SlewFixture f;
  f.settings.backlash.Backlash_Activated = true;
  f.PointAt(-1.0, 0.2);
  f.parking->Park(0.5, 0.3);
  f.parking->Park(0.6, 0.3);
  EXPECT_FALSE(f.settings.backlash.Backlash_Activated);
  f.parking->Unpark();
  EXPECT_FALSE(f.park.Parking());
  EXPECT_FALSE(f.parkTimer.running);
  EXPECT_TRUE(f.settings.backlash.Backlash_Activated);
  const size_t orders = f.axes.orders.size();
  f.parking->Tick();
  EXPECT_EQ(f.axes.orders.size(), orders);
}

// A tick whose slew fails ends the park instead of trying again at every tick; the host's next
// parking question raises the error, once.
TEST(ParkExecution, AFailedTickEndsTheParkAndReachesTheNextParkingQuestionOnce) {
  SlewFixture f;
  f.settings.backlash.Backlash_Activated = true;
  f.PointAt(-1.0, 0.2);
  f.parking->Park(0.5, 0.3);
  f.axes.failMoves = true;
  EXPECT_NO_THROW(f.parking->Tick());
  EXPECT_FALSE(f.parkTimer.running);
  EXPECT_TRUE(f.settings.backlash.Backlash_Activated);
  try {
    f.parking->Parking();
    ADD_FAILURE() << "the parking question did not raise";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "no answer");
  }
  EXPECT_FALSE(f.parking->Parking());
}

// The park's idle test is the slew's own: a second axis still to start is motion to come.
TEST(ParkExecution, TheNextSlewWaitsForTheSecondAxisOfTheLast) {
  SlewFixture f;
  f.PointAt(-1.0, 0.5);
  f.parking->Park(1.0, 0.45);  // fork mount: Alpha first, Delta from the delay timer
  ASSERT_TRUE(f.slew->Pending());
  f.parking->Tick();
  EXPECT_EQ(f.axes.orders.size(), 1u);
  EXPECT_EQ(f.park.Sequence().CurrentPhase(), ParkSequence::Phase::SecondSlewDue);
}

TEST(ParkExecution, AFirstSlewThatFailsLeavesNoParkAndTheBacklashOn) {
  SlewFixture f;
  f.settings.backlash.Backlash_Activated = true;
  f.axes.failMoves = true;
  f.PointAt(-1.0, 0.2);
  EXPECT_THROW(f.parking->Park(0.5, 0.3), std::runtime_error);
  EXPECT_FALSE(f.park.Parking());
  EXPECT_TRUE(f.settings.backlash.Backlash_Activated);
  EXPECT_FALSE(f.parkTimer.running);
}

// Tracking on, not parked, the counters calibrated on the stored park position (hour angle and
// declination 0 when none is stored).
TEST(ParkExecution, UnparkCalibratesOnTheStoredParkPosition) {
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored" : "nothing stored");
    SlewFixture f;
    if (stored) f.store.stored = ParkSettings{0.5, 0.3};
    f.park.SetParked(true);
    f.park.KeepBacklash(true);
    f.parking->Unpark();
    EXPECT_EQ(f.axes.orders, std::vector<std::string>{"track"});
    EXPECT_FALSE(f.park.Parked());
    EXPECT_TRUE(f.settings.backlash.Backlash_Activated);
    ASSERT_EQ(f.reader.calibrations.size(), 1u);
    EXPECT_NEAR(f.reader.calibrations[0].first, f.RaAt(stored ? 0.5 : 0.0), 1e-12);
    EXPECT_EQ(f.reader.calibrations[0].second, stored ? 0.3 : 0.0);
  }
}

// A controller that refuses the tracking order (or does not answer it) leaves the mount parked,
// the park position and the counters as they were, and the host hears why.
TEST(ParkExecution, AnUnparkWhoseTrackingOrderIsRefusedLeavesTheMountParked) {
  SlewFixture f;
  f.store.stored = ParkSettings{0.5, 0.3};
  f.park.SetParked(true);
  f.settings.backlash.Backlash_Activated = false;
  f.park.KeepBacklash(true);
  f.axes.refuseTracking = true;
  try {
    f.parking->Unpark();
    ADD_FAILURE() << "the unpark did not raise";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), kUnparkRefusedText);
  }
  EXPECT_TRUE(f.park.Parked());
  EXPECT_FALSE(f.settings.backlash.Backlash_Activated);
  EXPECT_TRUE(f.reader.calibrations.empty());

  // Once the controller takes it, the same unpark goes through.
  f.axes.refuseTracking = false;
  f.parking->Unpark();
  EXPECT_FALSE(f.park.Parked());
  EXPECT_EQ(f.reader.calibrations.size(), 1u);
}

// A park's own slew to where the mount already is (a coincidence) never asks and never moves.
TEST(ParkExecution, AFlipRequestDuringAParkKeepsTheAxesWhereTheyAre) {
  SlewFixture f;
  f.settings.Monture_Allemande = true;
  f.settings.geometry.Retournement_Autorise = true;
  f.position.SetTubeWest(true);
  f.PointAt(0.5, 0.3);
  f.parking->Park(0.5, 0.3);
  EXPECT_TRUE(f.asked.empty());
  ASSERT_EQ(f.axes.orders.size(), 1u);
  EXPECT_EQ(f.axes.orders[0], "move 0 0");
}

}  // namespace
}  // namespace zelt::pointing
