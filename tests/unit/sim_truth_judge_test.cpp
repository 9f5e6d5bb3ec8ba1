// The GoTo tests' judge: it reads what the simulator writes, and its geometry places the tube by
// the mount's own definition (support/sim_truth.h), checked here on moves whose landing is known
// without it.
#include "support/sim_truth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "sim/controller_model.h"
#include "sim/state_file.h"
#include "support/temp_folder.h"

namespace zelt::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kTurn = 4608000;

TEST(SimTruthReader, ReadsWhatTheSimulatorWrites) {
  sim::ControllerModel model;  // factory memory: Alpha tracks
  ASSERT_TRUE(model.Axis(1).MoveSteps(100000, 0));
  TempFolder folder;
  const std::string path = folder.path() + "/truth";
  std::ofstream(path) << sim::TruthText(model, 1000000);
  const std::optional<SimTruth> truth = ReadSimTruth(path);
  ASSERT_TRUE(truth);
  EXPECT_EQ(truth->timeUs, 1000000);
  EXPECT_EQ(truth->counter[0], model.Axis(0).Counter(1000000));
  EXPECT_EQ(truth->counter[1], model.Axis(1).Counter(1000000));
  EXPECT_NEAR(truth->velocity[0], model.Axis(0).Velocity(1000000), 1e-3);
  EXPECT_FALSE(truth->busy[0]);
  EXPECT_TRUE(truth->busy[1]);
  EXPECT_FALSE(truth->AtRest());
  EXPECT_FALSE(truth->parked);

  std::ofstream(path) << "zelt32-sim truth 1\ntime 5\n";  // cut short
  EXPECT_FALSE(ReadSimTruth(path));
  EXPECT_FALSE(ReadSimTruth(folder.path() + "/missing"));
}

SimTruth At(int64_t timeUs, int32_t alpha, int32_t delta) {
  SimTruth truth;
  truth.timeUs = timeUs;
  truth.counter[0] = alpha;
  truth.counter[1] = delta;
  return truth;
}

TEST(TruthJudge, PlacesTheTubeByTheMountsOwnSenses) {
  const double ra0 = 1.0, dec0 = 0.5, h0 = -0.3;
  // Direction bytes 0: both counters count against their shafts.
  TruthJudge judge(kTurn, false, false);
  judge.Calibrate(At(0, 1000, -2000), ra0, dec0, h0, false);

  // Nothing turned and no time: where calibrated.
  SkyPoint p = judge.Pointing(At(0, 1000, -2000));
  EXPECT_NEAR(p.ra, ra0, 1e-12);
  EXPECT_NEAR(p.dec, dec0, 1e-12);
  EXPECT_NEAR(p.hourAngle, h0, 1e-12);
  EXPECT_FALSE(p.tubeOverThePole);

  // An hour of tracking (the shaft + way turns the counter down), one sidereal hour of sky: the
  // same star. A sidereal day is 86164.0905 s.
  const double hour = 86164.0905 / 24;
  const auto tracked = static_cast<int32_t>(std::lround(kTurn / 24.0));
  p = judge.Pointing(At(static_cast<int64_t>(hour * 1e6), 1000 - tracked, -2000));
  EXPECT_LT(ArcsecBetween(p, {ra0, dec0}), 0.5);
  EXPECT_NEAR(p.hourAngle, h0 + kPi / 12, 1e-6);

  // A tenth of a turn of the Delta shaft the + way: north by 36°.
  p = judge.Pointing(At(0, 1000, -2000 - kTurn / 10));
  EXPECT_NEAR(p.dec, dec0 + kPi / 5, 1e-9);
  // Past the pole: the tube goes over it, the hour angle jumps by half a turn.
  p = judge.Pointing(At(0, 1000, -2000 - kTurn / 5));
  EXPECT_NEAR(p.dec, kPi - (dec0 + 2 * kPi / 5), 1e-9);
  EXPECT_NEAR(std::remainder(p.hourAngle - (h0 + kPi), 2 * kPi), 0, 1e-9);
  EXPECT_TRUE(p.tubeOverThePole);
}

TEST(TruthJudge, ATubeOverThePoleMovesTheOtherWayAndAFlipKeepsTheStar) {
  const double ra0 = 2.0, dec0 = 0.7, h0 = -0.2;
  // Direction bytes 1: the counters count with their shafts.
  TruthJudge judge(kTurn, true, true);
  judge.Calibrate(At(0, 0, 0), ra0, dec0, h0, true);
  SkyPoint p = judge.Pointing(At(0, 0, 0));
  EXPECT_NEAR(p.dec, dec0, 1e-12);
  EXPECT_NEAR(p.hourAngle, h0, 1e-12);
  EXPECT_TRUE(p.tubeOverThePole);
  // Over the pole, the Delta shaft's + way goes south.
  p = judge.Pointing(At(0, 0, kTurn / 36));
  EXPECT_NEAR(p.dec, dec0 - 2 * kPi / 36, 1e-9);
  // The flip: half a turn of Alpha and the Delta axis back across the pole by π − 2δ: the same
  // star, the tube on its normal side.
  const auto half = static_cast<int32_t>(kTurn / 2);
  const auto mirrored = static_cast<int32_t>(std::lround(kTurn * (kPi - 2 * dec0) / (2 * kPi)));
  p = judge.Pointing(At(0, -half, -mirrored));
  EXPECT_LT(ArcsecBetween(p, {ra0, dec0}), 0.5);
  EXPECT_FALSE(p.tubeOverThePole);
}

}  // namespace
}  // namespace zelt::test
