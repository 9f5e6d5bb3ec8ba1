#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sim/axis_model.h"
#include "sim/parameter_memory.h"

namespace zelt::sim {
namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000000;

double MemoryRate(const AxisModel& axis, int addr) {
  return RateOfTimer(ReadLong(axis.memory(), addr));
}
double FastRate(const AxisModel& axis) {
  return MemoryRate(axis, address::kFastPointingRate);
}
double Acceleration(const AxisModel& axis) {
  return AccelerationOfIndex(axis.memory()[address::kAcceleration]);
}

// Polls the axis every `stepUs` until it is idle; checks on the way that the counter never
// jumps by more than the fast rate allows and that the speed stays within it.
struct Travel {
  int64_t endUs = 0;
  int64_t largestJump = 0;
  double topSpeed = 0;
};
Travel RunUntilIdle(AxisModel& axis, int64_t fromUs, int64_t stepUs) {
  Travel run;
  int64_t t = fromUs;
  int64_t last = axis.Position(t);
  while (axis.Busy(t)) {
    t += stepUs;
    const int64_t now = axis.Position(t);
    run.largestJump = std::max<int64_t>(run.largestJump, std::llabs(now - last));
    run.topSpeed = std::max(run.topSpeed, std::fabs(axis.Velocity(t)));
    last = now;
  }
  run.endUs = t;
  return run;
}

TEST(SimAxis, AlphaTracksAtTheGuideRateAndDeltaRests) {
  AxisModel alpha(0), delta(1);
  const double guide = MemoryRate(alpha, address::kGuideRate);
  EXPECT_TRUE(alpha.Tracking());
  EXPECT_FALSE(delta.Tracking());
  for (int64_t seconds : {1, 10, 3600}) {
    EXPECT_EQ(alpha.Counter(seconds * kSecond), static_cast<int32_t>(std::floor(guide * seconds)));
    EXPECT_EQ(delta.Counter(seconds * kSecond), 0);
    EXPECT_FALSE(alpha.Busy(seconds * kSecond)) << "tracking alone is idle";
  }
}

// From rest, a move is a triangle below the distance 2 * vmax² / (2a) and a trapezoid above;
// either way the counter ends exactly `count` further and moves smoothly on the way.
TEST(SimAxis, MoveStepsEndsExactlyAfterTheRampWithTheExpectedDuration) {
  const int32_t counts[] = {1, -1, 300, -300, 20000, -20000, 4000000, -4000000, 2147483647};
  for (int32_t count : counts) {
    SCOPED_TRACE(count);
    AxisModel axis(1);
    axis.PowerUp(DefaultMemory(), 1000, false, 0);
    const double vmax = FastRate(axis), a = Acceleration(axis);
    const double distance = std::fabs(static_cast<double>(count));
    const double expected =
        distance < vmax * vmax / a ? 2 * std::sqrt(distance / a) : distance / vmax + vmax / a;
    const int64_t step = distance > 1e6 ? 100 * kMs : 1 * kMs;
    ASSERT_TRUE(axis.MoveSteps(count, 0));
    EXPECT_TRUE(axis.Busy(0));
    const Travel run = RunUntilIdle(axis, 0, step);
    EXPECT_EQ(axis.Counter(run.endUs), static_cast<int32_t>(int64_t{1000} + count));
    EXPECT_NEAR(static_cast<double>(run.endUs) / kSecond, expected, 2.0 * step / kSecond);
    EXPECT_LE(run.topSpeed, vmax * (1 + 1e-9));
    EXPECT_LE(run.largestJump, static_cast<int64_t>(vmax * step / kSecond) + 2);
    EXPECT_EQ(axis.Counter(run.endUs + 10 * kSecond), static_cast<int32_t>(int64_t{1000} + count))
        << "rests after the move";
  }
}

TEST(SimAxis, MoveRampsAtTheMemoryAcceleration) {
  for (uint8_t index = 0; index < 4; ++index) {
    AxisModel axis(1);
    Memory memory = DefaultMemory();
    memory[address::kAcceleration] = index;
    axis.PowerUp(memory, 0, false, 0);
    const double a = AccelerationOfIndex(index);
    ASSERT_TRUE(axis.MoveSteps(100000000, 0));
    const double t = 0.1;  // within the first ramp for every index
    EXPECT_NEAR(axis.Velocity(static_cast<int64_t>(t * kSecond)), a * t, 1e-6);
    EXPECT_NEAR(axis.Position(static_cast<int64_t>(t * kSecond)), 0.5 * a * t * t, 1.0);
  }
}

TEST(SimAxis, MoveOnATrackingAxisAddsTheCountAndTrackingResumes) {
  AxisModel alpha(0);
  const double guide = MemoryRate(alpha, address::kGuideRate);
  const int64_t start = 5 * kSecond;
  const int32_t before = alpha.Counter(start);
  ASSERT_TRUE(alpha.MoveSteps(-300, start));
  const Travel run = RunUntilIdle(alpha, start, 100);
  // The ramp starts from the tracking speed, so the counter gains a few tracking steps on the way.
  EXPECT_NEAR(alpha.Counter(run.endUs), before - 300, guide * (run.endUs - start) / kSecond + 1);
  EXPECT_DOUBLE_EQ(alpha.Velocity(run.endUs), guide);
  const int32_t atEnd = alpha.Counter(run.endUs);
  EXPECT_NEAR(alpha.Counter(run.endUs + 10 * kSecond) - atEnd, guide * 10, 1.0);
}

TEST(SimAxis, CounterWrapsAsInt32) {
  AxisModel axis(1);
  axis.PowerUp(DefaultMemory(), INT32_MAX - 10, false, 0);
  ASSERT_TRUE(axis.MoveSteps(20, 0));
  const Travel run = RunUntilIdle(axis, 0, kMs);
  EXPECT_EQ(axis.Counter(run.endUs), INT32_MIN + 9);
}

TEST(SimAxis, MoveStartedWhileMovingReplansFromTheCurrentSpeed) {
  // Running fast one way, then a move the other way: brake, come back, end exactly.
  for (int32_t count : {-1000, 1000, 3000000}) {
    SCOPED_TRACE(count);
    AxisModel axis(1);
    axis.StartManualMove(ManualMove::FastPlus, 0);
    const int64_t t0 = 3 * kSecond;
    ASSERT_DOUBLE_EQ(axis.Velocity(t0), FastRate(axis));
    const int64_t from = axis.Position(t0);
    ASSERT_TRUE(axis.MoveSteps(count, t0));
    const Travel run = RunUntilIdle(axis, t0, kMs);
    EXPECT_EQ(axis.Position(run.endUs), from + count);
    EXPECT_LE(run.largestJump, static_cast<int64_t>(FastRate(axis) / 1000) + 2);
  }
}

TEST(SimAxis, MoveIsRefusedWithoutAFastRate) {
  AxisModel axis(1);
  Memory memory = DefaultMemory();
  WriteLong(memory, address::kFastPointingRate, 0);
  axis.PowerUp(memory, 0, false, 0);
  EXPECT_FALSE(axis.MoveSteps(100, 0));
  EXPECT_FALSE(axis.Busy(0));
}

TEST(SimAxis, ManualMovesRunAtTheirMemorySpeedInTheirSense) {
  struct Case {
    ManualMove move;
    int addr;
    double sense;
    bool addsToBase;
  };
  const Case cases[] = {
      {ManualMove::FastPlus, address::kFastPointingRate, +1, false},
      {ManualMove::FastMinus, address::kFastPointingRate, -1, false},
      {ManualMove::SlowPlus, address::kSlowPointingRate, +1, false},
      {ManualMove::SlowMinus, address::kSlowPointingRate, -1, false},
      {ManualMove::CorrectionPlus, address::kCorrectionPlusRate, +1, true},
      {ManualMove::CorrectionMinus, address::kCorrectionMinusRate, -1, true},
  };
  for (int axisNumber : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "axis " << axisNumber << " move " << int(c.move));
      AxisModel axis(axisNumber);
      const double base = axis.BaseRate();
      const double expected = c.sense * MemoryRate(axis, c.addr) + (c.addsToBase ? base : 0.0);
      axis.StartManualMove(c.move, 0);
      EXPECT_DOUBLE_EQ(axis.Velocity(5 * kSecond), expected);
      EXPECT_TRUE(axis.Busy(5 * kSecond)) << "runs until stopped";
      const int64_t p = axis.Position(5 * kSecond);
      EXPECT_NEAR(axis.Position(6 * kSecond) - p, expected, 1.0);
    }
  }
}

TEST(SimAxis, StopRampsAManualMoveDownToTheBaseRate) {
  AxisModel alpha(0);
  const double guide = alpha.BaseRate();
  alpha.StartManualMove(ManualMove::FastMinus, 0);
  const int64_t stopAt = 4 * kSecond;
  alpha.Stop(stopAt);
  const double rampSeconds = (FastRate(alpha) + guide) / Acceleration(alpha);
  const auto rampEnd = stopAt + static_cast<int64_t>(rampSeconds * kSecond);
  EXPECT_TRUE(alpha.Busy(rampEnd - 5 * kMs)) << "still decelerating";
  EXPECT_LT(alpha.Velocity(rampEnd - 5 * kMs), 0.0);
  EXPECT_FALSE(alpha.Busy(rampEnd + 5 * kMs));
  EXPECT_DOUBLE_EQ(alpha.Velocity(rampEnd + 5 * kMs), guide);
}

TEST(SimAxis, StopLeavesTrackingAndRatesAlone) {
  AxisModel alpha(0), delta(1);
  delta.SetRate(-500.0, 0);
  alpha.Stop(kSecond);
  delta.Stop(kSecond);
  EXPECT_DOUBLE_EQ(alpha.Velocity(2 * kSecond), alpha.BaseRate());
  EXPECT_DOUBLE_EQ(delta.Velocity(2 * kSecond), -500.0);
  EXPECT_FALSE(delta.Busy(2 * kSecond));
}

TEST(SimAxis, NominalRateEndsMovesAndReturnsToTracking) {
  AxisModel alpha(0), delta(1);
  const double guide = alpha.BaseRate();
  alpha.StartManualMove(ManualMove::CorrectionPlus, 0);
  delta.StartManualMove(ManualMove::CorrectionMinus, 0);
  alpha.SetRate(2 * guide, 100 * kMs);  // a rate sent during the move becomes the base
  alpha.ReturnToNominal(kSecond);
  delta.ReturnToNominal(kSecond);
  EXPECT_FALSE(alpha.Busy(kSecond + 10 * kMs));
  EXPECT_FALSE(delta.Busy(kSecond + 10 * kMs));
  EXPECT_DOUBLE_EQ(alpha.Velocity(2 * kSecond), guide) << "nominal is tracking, not the last rate";
  EXPECT_DOUBLE_EQ(delta.Velocity(2 * kSecond), 0.0);
}

TEST(SimAxis, RateSentDuringAMoveAppliesWhenItEnds) {
  AxisModel delta(1);
  ASSERT_TRUE(delta.MoveSteps(5000, 0));
  delta.SetRate(250.0, 10 * kMs);
  EXPECT_TRUE(delta.Busy(10 * kMs));
  const Travel run = RunUntilIdle(delta, 10 * kMs, kMs);
  EXPECT_EQ(delta.Position(run.endUs), 5000);
  EXPECT_DOUBLE_EQ(delta.Velocity(run.endUs), 250.0);
}

TEST(SimAxis, TrackingStopAndStartSetAndClearTheParkedFlag) {
  AxisModel alpha(0);
  alpha.StopTracking(kSecond);
  EXPECT_TRUE(alpha.Parked());
  EXPECT_FALSE(alpha.Tracking());
  const int32_t stopped = alpha.Counter(2 * kSecond);
  EXPECT_EQ(alpha.Counter(20 * kSecond), stopped);
  alpha.StartTracking(20 * kSecond);
  EXPECT_FALSE(alpha.Parked());
  EXPECT_DOUBLE_EQ(alpha.Velocity(21 * kSecond), MemoryRate(alpha, address::kGuideRate));

  AxisModel parked(0);
  parked.PowerUp(DefaultMemory(), 7, true, 0);
  EXPECT_FALSE(parked.Tracking()) << "a parked mount powers up without tracking";
  EXPECT_EQ(parked.Counter(10 * kSecond), 7);
}

}  // namespace
}  // namespace zelt::sim
