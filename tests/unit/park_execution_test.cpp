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

// A stop between two slews leaves the park under way; the next idle tick goes on.
TEST(ParkExecution, AStopInTheMiddleLeavesTheParkToGoOn) {
  SlewFixture f;
  f.PointAt(-1.0, 0.2);
  f.parking->Park(0.5, 0.3);
  f.slew->Abort();
  EXPECT_TRUE(f.park.Parking());
  EXPECT_TRUE(f.parkTimer.running);
  f.parking->Tick();
  EXPECT_EQ(Slews(f), 2u);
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
    f.settings.backlash.savedActivated = true;
    f.parking->Unpark();
    EXPECT_EQ(f.axes.orders, std::vector<std::string>{"track"});
    EXPECT_FALSE(f.park.Parked());
    EXPECT_TRUE(f.settings.backlash.Backlash_Activated);
    ASSERT_EQ(f.store.calibrations.size(), 1u);
    EXPECT_NEAR(f.store.calibrations[0].first, f.RaAt(stored ? 0.5 : 0.0), 1e-12);
    EXPECT_EQ(f.store.calibrations[0].second, stored ? 0.3 : 0.0);
  }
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
