// Calibration and the periodic update's conversion of counters into a sky position: both ends
// are checked together, since a reference computed one way and read back another is the
// fault that matters.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "common/numbers.h"
#include "position/calibration.h"
#include "position/counter_position.h"
#include "position/pier_side.h"
#include "position/sidereal.h"
#include "support/fake_clock.h"

namespace zelt::position {
namespace {

constexpr int32_t kResolution = 4608000;
constexpr double kDeg = kPi / 180;
constexpr double kSecond = 1.0 / 86400;

SpeedRecord Speeds(bool dirAlpha = false, bool dirDelta = false) {
  SpeedRecord s;
  s.Resol_AD = kResolution;
  s.Resol_DEC = kResolution;
  s.DIR_AD = dirAlpha;
  s.DIR_DEC = dirDelta;
  return s;
}

double AngleOf(int32_t steps) {
  return static_cast<double>(steps) / kResolution * kTwoPi;
}

// Difference of two right ascensions, brought into [-pi, pi).
double RaDifference(double a, double b) {
  double d = std::fmod(a - b + kPi, kTwoPi);
  if (d < 0) d += kTwoPi;
  return d - kPi;
}

struct Mount {
  test::FakeClock clock;
  PositionRecord record;
  SpeedRecord speeds = Speeds();
  bool german = false;

  CalibrationReferences Calibrate(double alpha, double delta, bool tubeWest, int32_t rawA,
                                  int32_t rawD) {
    const auto refs = ComputeCalibration(alpha, delta, german && tubeWest, rawA, rawD, speeds);
    ApplyCalibration(record, refs, rawA, rawD, clock.UtcNow());
    return refs;
  }
  PositionFix Update(int32_t rawA, int32_t rawD) {
    const double elapsed = BeginUpdate(record, clock.UtcNow());
    const PositionFix fix = LocatePosition(record, elapsed, rawA, rawD, speeds, german);
    StoreUpdate(record, fix, rawA, rawD);
    return fix;
  }
};

TEST(Calibration, GermanMountTubeWestTurnsTheReferencesOverThePole) {
  Mount m;
  m.german = true;
  const auto refs = m.Calibrate(1.0, 0.5, true, 1000, -2000);
  EXPECT_NEAR(refs.AlphaInit, 1.0 + kPi, 1e-15);
  EXPECT_NEAR(refs.DeltaInit, kPi - 0.5, 1e-15);
  EXPECT_DOUBLE_EQ(refs.AlphaCodeurInit, AngleOf(1000));
  EXPECT_DOUBLE_EQ(refs.DeltaCodeurInit, AngleOf(-2000));  // negative counter, negative angle
  // Until the next update the host sees the sky position it gave, not the mechanical one.
  EXPECT_DOUBLE_EQ(m.record.Alpha, 1.0);
  EXPECT_DOUBLE_EQ(m.record.Delta, 0.5);
  EXPECT_EQ(m.record.PrevRawAlpha, 1000);
  EXPECT_EQ(m.record.PrevRawDelta, -2000);
  EXPECT_EQ(m.record.CalibrationTime, m.clock.UtcNow());
  EXPECT_EQ(m.record.UpdateTime, m.clock.UtcNow());
  ASSERT_EQ(refs.logLines.size(), 3u);
  EXPECT_EQ(refs.logLines[0].rfind("Calibrate1 4.14159", 0), 0u) << refs.logLines[0];
  EXPECT_EQ(refs.logLines[2].rfind("Calibrate3 ", 0), 0u);

  const PositionFix fix = m.Update(1000, -2000);
  EXPECT_NEAR(fix.alpha, 1.0, 1e-12);
  EXPECT_NEAR(fix.delta, 0.5, 1e-12);
  EXPECT_TRUE(fix.tubeWest);
}

TEST(Calibration, NegativeDeclinationIsStoredOverAFullTurnButReportedAsGiven) {
  Mount m;
  const auto refs = m.Calibrate(2.0, -0.3, false, 0, 0);
  EXPECT_NEAR(refs.DeltaInit, kTwoPi - 0.3, 1e-15);
  EXPECT_DOUBLE_EQ(m.record.Delta, -0.3);

  const PositionFix fix = m.Update(0, 0);
  EXPECT_NEAR(fix.delta, -0.3, 1e-12);
  EXPECT_NEAR(fix.alpha, 2.0, 1e-12);
  EXPECT_FALSE(fix.tubeWest);
}

TEST(Calibration, RightAscensionOutsideOneTurnIsReportedWithinIt) {
  Mount m;
  const auto refs = m.Calibrate(-0.25, 0.1, false, 0, 0);
  EXPECT_NEAR(refs.reportedAlpha, kTwoPi - 0.25, 1e-15);
  EXPECT_NEAR(refs.AlphaInit, kTwoPi - 0.25, 1e-15);
}

// Counter motion after the calibration, for every combination of the direction flags: the
// Alpha angle adds to the right ascension unless DIR_AD, the Delta angle subtracts from the
// declination unless DIR_DEC.
TEST(CounterPosition, DirectionFlagsAndCounterMotion) {
  const struct {
    bool dirA, dirD;
    int32_t startA, startD, moveA, moveD;
    double alphaShift, deltaShift;
  } cases[] = {
      {false, false, 0, 0, 12800, 12800, AngleOf(12800), -AngleOf(12800)},
      {true, false, 0, 0, 12800, 12800, -AngleOf(12800), -AngleOf(12800)},
      {false, true, 0, 0, 12800, 12800, AngleOf(12800), AngleOf(12800)},
      {true, true, 0, 0, -12800, -12800, AngleOf(12800), -AngleOf(12800)},
      // Negative counters and a crossing of the counter's zero.
      {false, false, -5000000, -100, 6400, 200, AngleOf(6400), -AngleOf(200)},
  };
  for (const auto& c : cases) {
    Mount m;
    m.speeds = Speeds(c.dirA, c.dirD);
    m.Calibrate(1.0, 0.2, false, c.startA, c.startD);
    const PositionFix fix = m.Update(c.startA + c.moveA, c.startD + c.moveD);
    EXPECT_NEAR(RaDifference(fix.alpha, 1.0), c.alphaShift, 1e-9) << c.dirA << c.dirD;
    EXPECT_NEAR(fix.delta, 0.2 + c.deltaShift, 1e-9) << c.dirA << c.dirD;
    EXPECT_GE(fix.alpha, 0);
    EXPECT_LT(fix.alpha, kTwoPi);
  }
}

TEST(CounterPosition, SkyRotationFollowsUniversalTime) {
  Mount m;
  m.speeds.Resol_AD = 1000;  // the counter angle equals AlphaCodeurInit: no counter term
  m.Calibrate(1.0, 0.4, false, 250, 0);
  m.clock.SetNow(m.clock.Now() + 1.0 / 24);
  // Dates near 46000 days resolve about a microsecond: 1e-10 rad is far below that.
  EXPECT_NEAR(m.Update(250, 0).alpha, 1.0 + kSiderealRate / 24, 1e-10);

  // A daylight-saving change: the local clock jumps one hour ahead while one second passes.
  Mount d;
  d.clock.SetUtcBiasMinutes(-60);
  d.Calibrate(1.0, 0.4, false, 0, 0);
  d.clock.SetNow(d.clock.Now() + 1.0 / 24 + kSecond);
  d.clock.SetUtcBiasMinutes(-120);
  EXPECT_NEAR(d.Update(0, 0).alpha, 1.0 + kSiderealRate * kSecond, 1e-9);
}

TEST(PierSide, MechanicalDeclinationBeyondThePole) {
  const struct {
    double g;  // mechanical declination, [0, 2 pi)
    bool german;
    double delta;
    bool turned;  // the right ascension turns by pi
    bool west;
  } cases[] = {
      {100 * kDeg, true, 80 * kDeg, true, true},
      {100 * kDeg, false, 80 * kDeg, true, false},  // turned on a fork mount too, never west
      {300 * kDeg, true, -60 * kDeg, false, false},
      {kPi / 2, true, kPi / 2, false, false},  // the pole itself is on the east side
      {3 * kPi / 2, true, -kPi / 2, true, true},
      {0.1, true, 0.1, false, false},
  };
  for (const auto& c : cases) {
    const PierSide side = ResolvePierSide(1.0, c.g, c.german);
    EXPECT_NEAR(side.delta, c.delta, 1e-12) << c.g;
    EXPECT_NEAR(std::cos(side.alpha - 1.0), c.turned ? -1.0 : 1.0, 1e-12) << c.g;
    EXPECT_EQ(side.flipped, c.turned) << c.g;
    EXPECT_EQ(side.tubeWest, c.west) << c.g;
  }
  const PierSide wrapped = ResolvePierSide(kTwoPi - 0.5, 100 * kDeg, false);
  EXPECT_NEAR(wrapped.alpha, kPi - 0.5, 1e-12);  // brought back into one turn
}

TEST(CounterPosition, SideLogLinesAndForkMount) {
  Mount fork;
  fork.Calibrate(1.0, 0.5, true, 0, 0);  // tube west is a German-mount notion only
  const PositionFix forkFix = fork.Update(0, 0);
  EXPECT_FALSE(forkFix.tubeWest);
  ASSERT_EQ(forkFix.logLines.size(), 2u);
  EXPECT_EQ(forkFix.logLines[0], "AlphaTemp=0.000000 DeltaTemp=0.000000");
  EXPECT_EQ(forkFix.logLines[1], "GDelta2 0.5 0 0");

  Mount german;
  german.german = true;
  german.speeds.DIR_DEC = true;
  german.Calibrate(1.0, 0.5, false, 0, 0);
  const PositionFix east = german.Update(0, 0);
  ASSERT_EQ(east.logLines.size(), 3u);
  EXPECT_EQ(east.logLines[1].rfind("GDelta1 ", 0), 0u);
  EXPECT_EQ(east.logLines[2], "Met à est");
}

TEST(CounterPosition, StoreUpdateTakesTheReading) {
  Mount m;
  m.Calibrate(1.0, 0.5, false, 0, 0);
  m.Update(640, -320);
  EXPECT_EQ(m.record.RawAlpha, 640);
  EXPECT_EQ(m.record.PrevRawAlpha, 640);
  EXPECT_EQ(m.record.RawDelta, -320);
  EXPECT_EQ(m.record.PrevRawDelta, -320);
  EXPECT_EQ(m.record.UpdatedAlpha, m.record.Alpha);
  EXPECT_EQ(m.record.UpdatedDelta, m.record.Delta);
  EXPECT_NEAR(m.record.Alpha, 1.0 + AngleOf(640), 1e-12);
}

TEST(CounterPosition, ZeroResolutionIsACalculationError) {
  PositionRecord record;
  SpeedRecord speeds = Speeds();
  speeds.Resol_AD = 0;
  try {
    LocatePosition(record, 0, 10, 20, speeds, false);
    FAIL() << "no error";
  } catch (const DriverError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Erreur de calcul : L_AlphaRaw=10, SpeedIntZELT.Resol_AD=0, ", 0), 0u)
        << text;
    EXPECT_NE(text.find("L_DeltaRaw=20, SpeedIntZELT.Resol_DEC=4608000"), std::string::npos);
  }
}

}  // namespace
}  // namespace zelt::position
