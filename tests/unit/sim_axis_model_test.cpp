/*
 * Tests the simulated controller axis on its own. Each test builds an AxisModel, optionally powers
 * it up from a parameter memory, gives it orders stamped with a time in microseconds, then samples
 * Shaft, Counter, Velocity and Busy at later times. The shaft is the motor position. The counter
 * follows it with or against its sense, depending on the direction byte, and wraps as int32.
 * Expected values come from rates and acceleration read back from the same memory, so the tests do
 * not depend on fixed numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "sim/axis_model.h"
#include "sim/parameter_memory.h"

namespace zelt::sim {
namespace {

// Every time in this file is in microseconds; kMs and kSecond convert milliseconds and seconds.
constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000000;

// Rates are stored as a timer long and converted with RateOfTimer; acceleration is a one-byte
// index.
double MemoryRate(const AxisModel& axis, int addr) {
  return RateOfTimer(ReadLong(axis.memory(), addr));
}
double FastRate(const AxisModel& axis) {
  return MemoryRate(axis, address::kFastPointingRate);
}
double Acceleration(const AxisModel& axis) {
  return AccelerationOfIndex(axis.memory()[address::kAcceleration]);
}

// Polls the axis every `stepUs` until it is idle; checks on the way that the shaft never
// jumps by more than the fast rate allows and that the speed stays within it.
struct Travel {
  // The first poll at which the axis is no longer busy; it can lie up to one step past the real
  // end of motion.
  int64_t endUs = 0;
  // The largest shaft change, in steps, between consecutive polls.
  int64_t largestJump = 0;
  double topSpeed = 0;
};
// If the axis is idle at fromUs, the loop never runs and the result is fromUs with zero jump and
// speed. The function only records the maxima; callers compare them with the fast rate.
Travel RunUntilIdle(AxisModel& axis, int64_t fromUs, int64_t stepUs) {
  Travel run;
  int64_t t = fromUs;
  int64_t last = axis.Shaft(t);
  while (axis.Busy(t)) {
    t += stepUs;
    const int64_t now = axis.Shaft(t);
    run.largestJump = std::max<int64_t>(run.largestJump, std::llabs(now - last));
    run.topSpeed = std::max(run.topSpeed, std::fabs(axis.Velocity(t)));
    last = now;
  }
  run.endUs = t;
  return run;
}

// Shaft must equal the floor of guide × seconds, so fractional steps are truncated. With the
// default direction byte the counter is its exact negative. One hour is included so that long-run
// drift would show.
TEST(SimAxis, AlphaTracksAtTheGuideRateAndDeltaRests) {
  AxisModel alpha(0), delta(1);
  const double guide = MemoryRate(alpha, address::kGuideRate);
  EXPECT_TRUE(alpha.Tracking());
  EXPECT_FALSE(delta.Tracking());
  for (int64_t seconds : {1, 10, 3600}) {
    const auto turned = static_cast<int64_t>(std::floor(guide * seconds));
    EXPECT_EQ(alpha.Shaft(seconds * kSecond), turned);
    EXPECT_EQ(alpha.Counter(seconds * kSecond), -turned) << "counts against the shaft";
    EXPECT_EQ(delta.Counter(seconds * kSecond), 0);
    EXPECT_FALSE(alpha.Busy(seconds * kSecond)) << "tracking alone is idle";
  }
}

// From rest, a move is a triangle below the distance 2 * vmax² / (2a) and a trapezoid above;
// either way the counter ends exactly `count` further and moves smoothly on the way.
TEST(SimAxis, MoveStepsEndsExactlyAfterTheRampWithTheExpectedDuration) {
  // Covers both signs, a single step, triangle and trapezoid profiles, and INT32_MAX, where 1000 −
  // count is formed in int64 (−2147482647) and fits int32.
  const int32_t counts[] = {1, -1, 300, -300, 20000, -20000, 4000000, -4000000, 2147483647};
  for (int32_t count : counts) {
    SCOPED_TRACE(count);
    AxisModel axis(1);
    // Counter starts at 1000 and the axis is not parked; axis 1 does not track, so only the move
    // changes the counter.
    axis.PowerUp(DefaultMemory(), 1000, false, 0);
    const double vmax = FastRate(axis), a = Acceleration(axis);
    const double distance = std::fabs(static_cast<double>(count));
    // The two formulas meet at d = vmax²/a, where both give 2·vmax/a, so the branch chosen at the
    // boundary does not matter.
    const double expected =
        distance < vmax * vmax / a ? 2 * std::sqrt(distance / a) : distance / vmax + vmax / a;
    // Long moves are polled every 100 ms to keep the loop short; the time tolerance below is two
    // polls because endUs lags the real end by up to one.
    const int64_t step = distance > 1e6 ? 100 * kMs : 1 * kMs;
    ASSERT_TRUE(axis.MoveSteps(count, 0));
    EXPECT_TRUE(axis.Busy(0));
    const Travel run = RunUntilIdle(axis, 0, step);
    EXPECT_EQ(axis.Shaft(run.endUs), count);
    EXPECT_EQ(axis.Counter(run.endUs), static_cast<int32_t>(int64_t{1000} - count));
    EXPECT_NEAR(static_cast<double>(run.endUs) / kSecond, expected, 2.0 * step / kSecond);
    EXPECT_LE(run.topSpeed, vmax * (1 + 1e-9));
    // At full speed one poll covers vmax·step/kSecond steps; the +2 absorbs the truncated shaft at
    // both ends of the interval.
    EXPECT_LE(run.largestJump, static_cast<int64_t>(vmax * step / kSecond) + 2);
    EXPECT_EQ(axis.Counter(run.endUs + 10 * kSecond), static_cast<int32_t>(int64_t{1000} - count))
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
    EXPECT_NEAR(axis.Shaft(static_cast<int64_t>(t * kSecond)), 0.5 * a * t * t, 1.0);
  }
}

// A move counts from the sky: tracking goes on underneath it.
TEST(SimAxis, MoveOnATrackingAxisAddsTheCountToTracking) {
  // Polling every 100 µs keeps endUs close to the real end, so the tracked term stays within the
  // one-step tolerance.
  for (const int32_t count : {-300, 2000000}) {
    SCOPED_TRACE(count);
    AxisModel alpha(0);
    const double guide = MemoryRate(alpha, address::kGuideRate);
    const int64_t start = 5 * kSecond;
    const int64_t before = alpha.Shaft(start);
    ASSERT_TRUE(alpha.MoveSteps(count, start));
    const Travel run = RunUntilIdle(alpha, start, 100);
    const double tracked = guide * (run.endUs - start) / kSecond;
    EXPECT_NEAR(alpha.Shaft(run.endUs), before + count + tracked, 1.0);
    EXPECT_DOUBLE_EQ(alpha.Velocity(run.endUs), guide);
    const int64_t atEnd = alpha.Shaft(run.endUs);
    EXPECT_NEAR(alpha.Shaft(run.endUs + 10 * kSecond) - atEnd, guide * 10, 1.0);
  }
}

// With the counter running against the shaft, a −20 move raises it by 20: INT32_MAX − 10 + 20 =
// INT32_MAX + 10, which wraps to INT32_MIN + 9.
TEST(SimAxis, CounterWrapsAsInt32) {
  AxisModel axis(1);
  axis.PowerUp(DefaultMemory(), INT32_MAX - 10, false, 0);
  ASSERT_TRUE(axis.MoveSteps(-20, 0));
  const Travel run = RunUntilIdle(axis, 0, kMs);
  EXPECT_EQ(axis.Counter(run.endUs), INT32_MIN + 9);
}

TEST(SimAxis, MoveStartedWhileMovingReplansFromTheCurrentSpeed) {
  // Running fast one way, then a move the other way: brake, come back, end exactly.
  for (int32_t count : {-1000, 1000, 3000000}) {
    SCOPED_TRACE(count);
    AxisModel axis(1);
    // The move order replaces a manual move already at full fast rate; its target counts from the
    // shaft at t0, not from where the manual move began.
    axis.StartManualMove(ManualMove::FastPlus, 0);
    const int64_t t0 = 3 * kSecond;
    ASSERT_DOUBLE_EQ(axis.Velocity(t0), FastRate(axis));
    const int64_t from = axis.Shaft(t0);
    ASSERT_TRUE(axis.MoveSteps(count, t0));
    const Travel run = RunUntilIdle(axis, t0, kMs);
    EXPECT_EQ(axis.Shaft(run.endUs), from + count);
    EXPECT_LE(run.largestJump, static_cast<int64_t>(FastRate(axis) / 1000) + 2);
  }
}

TEST(SimAxis, MoveIsRefusedWithoutAFastRate) {
  AxisModel axis(1);
  Memory memory = DefaultMemory();
  // The rate is zeroed before PowerUp so that the axis loads the zero.
  WriteLong(memory, address::kFastPointingRate, 0);
  axis.PowerUp(memory, 0, false, 0);
  EXPECT_FALSE(axis.MoveSteps(100, 0));
  EXPECT_FALSE(axis.Busy(0));
}

// Pointing moves run on top of the held rate and keep the axis busy; guiding corrections
// change the held rate and leave it idle.
TEST(SimAxis, ManualMovesRunAtTheirMemorySpeedInTheirSense) {
  // One row per manual move: the memory address of its rate, the sign it applies, and whether the
  // axis should report busy.
  struct Case {
    ManualMove move;
    int addr;
    double sense;
    bool busy;
  };
  const Case cases[] = {
      {ManualMove::FastPlus, address::kFastPointingRate, +1, true},
      {ManualMove::FastMinus, address::kFastPointingRate, -1, true},
      {ManualMove::SlowPlus, address::kSlowPointingRate, +1, true},
      {ManualMove::SlowMinus, address::kSlowPointingRate, -1, true},
      {ManualMove::CorrectionPlus, address::kCorrectionPlusRate, +1, false},
      {ManualMove::CorrectionMinus, address::kCorrectionMinusRate, -1, false},
  };
  for (int axisNumber : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "axis " << axisNumber << " move " << int(c.move));
      AxisModel axis(axisNumber);
      const double base = axis.HeldRate();
      // Held rate is guide for axis 0 and zero for axis 1. The speed is sampled at 5 s, after any
      // ramp, and the shaft must advance by it over the next second within one step.
      const double expected = base + c.sense * MemoryRate(axis, c.addr);
      axis.StartManualMove(c.move, 0);
      EXPECT_EQ(axis.Busy(0), c.busy);
      EXPECT_DOUBLE_EQ(axis.Velocity(5 * kSecond), expected);
      EXPECT_EQ(axis.Busy(5 * kSecond), c.busy) << "runs until stopped";
      const int64_t p = axis.Shaft(5 * kSecond);
      EXPECT_NEAR(axis.Shaft(6 * kSecond) - p, expected, 1.0);
    }
  }
}

TEST(SimAxis, StopRampsAManualMoveDownToTheHeldRate) {
  AxisModel alpha(0);
  const double guide = alpha.HeldRate();
  alpha.StartManualMove(ManualMove::FastMinus, 0);
  const int64_t stopAt = 4 * kSecond;
  alpha.Stop(stopAt);
  // FastMinus runs at held − fast, so Stop changes speed by exactly the fast rate and the ramp
  // lasts fast/a seconds; the checks 5 ms either side bracket its end.
  const double rampSeconds = FastRate(alpha) / Acceleration(alpha);
  const auto rampEnd = stopAt + static_cast<int64_t>(rampSeconds * kSecond);
  EXPECT_TRUE(alpha.Busy(rampEnd - 5 * kMs)) << "still decelerating";
  EXPECT_LT(alpha.Velocity(rampEnd - 5 * kMs), 0.0);
  EXPECT_FALSE(alpha.Busy(rampEnd + 5 * kMs));
  EXPECT_DOUBLE_EQ(alpha.Velocity(rampEnd + 5 * kMs), guide);
}

TEST(SimAxis, StopLeavesTrackingRatesAndCorrectionsAlone) {
  AxisModel alpha(0), delta(1);
  // A plain rate on axis 1 and a correction on axis 0 are not moves, so the Stop at 1 s leaves
  // both velocities unchanged.
  delta.SetRate(-500.0, 0);
  alpha.StartManualMove(ManualMove::CorrectionMinus, 0);
  const double corrected = alpha.HeldRate();
  EXPECT_LT(corrected, MemoryRate(alpha, address::kGuideRate));
  alpha.Stop(kSecond);
  delta.Stop(kSecond);
  EXPECT_DOUBLE_EQ(alpha.Velocity(2 * kSecond), corrected);
  EXPECT_DOUBLE_EQ(delta.Velocity(2 * kSecond), -500.0);
  EXPECT_FALSE(delta.Busy(2 * kSecond));
}

// A rate sent while a correction runs (the periodic rate update meets a guiding pulse) keeps
// the correction on top until NominalRate.
TEST(SimAxis, CorrectionStaysOnTopOfANewRate) {
  AxisModel alpha(0);
  const double plus = MemoryRate(alpha, address::kCorrectionPlusRate);
  alpha.StartManualMove(ManualMove::CorrectionPlus, 0);
  alpha.SetRate(60.0, 100 * kMs);
  EXPECT_DOUBLE_EQ(alpha.Velocity(kSecond), 60.0 + plus);
  alpha.ReturnToNominal(2 * kSecond);
  EXPECT_DOUBLE_EQ(alpha.Velocity(3 * kSecond), MemoryRate(alpha, address::kGuideRate));
}

TEST(SimAxis, NominalRateEndsMovesAndReturnsToTracking) {
  AxisModel alpha(0), delta(1);
  const double guide = alpha.HeldRate();
  alpha.StartManualMove(ManualMove::SlowPlus, 0);
  delta.StartManualMove(ManualMove::FastMinus, 0);
  alpha.SetRate(2 * guide, 100 * kMs);
  alpha.ReturnToNominal(2 * kSecond);
  delta.ReturnToNominal(2 * kSecond);
  EXPECT_TRUE(delta.Busy(2 * kSecond + 10 * kMs)) << "ramps down";
  // Fast ramp time plus a 5 ms margin after ReturnToNominal, by which delta has come to rest.
  const int64_t after =
      2 * kSecond + static_cast<int64_t>(FastRate(delta) / Acceleration(delta) * kSecond) + 5 * kMs;
  EXPECT_FALSE(alpha.Busy(after));
  EXPECT_FALSE(delta.Busy(after));
  EXPECT_DOUBLE_EQ(alpha.Velocity(after), guide) << "nominal is tracking, not the last rate";
  EXPECT_DOUBLE_EQ(delta.Velocity(after), 0.0);
}

TEST(SimAxis, RateSentDuringAMoveAppliesAtOnceAndTheMoveStillCountsExactly) {
  AxisModel delta(1);
  ASSERT_TRUE(delta.MoveSteps(5000, 0));
  delta.SetRate(250.0, 10 * kMs);
  EXPECT_TRUE(delta.Busy(10 * kMs));
  // Polling starts at the SetRate order, so endUs − 10 ms is how long the new rate has run.
  const Travel run = RunUntilIdle(delta, 10 * kMs, kMs);
  // The held rate reaches 250 within 5 ms of the order, at 50000 microsteps/s².
  const double held = 250.0 * (run.endUs - 10 * kMs) / kSecond - 250.0 * 0.005 / 2;
  // Ramping to 250 over 5 ms loses half that interval's travel, 250 × 0.005 / 2 = 0.625 steps,
  // which held subtracts.
  EXPECT_NEAR(delta.Shaft(run.endUs), 5000 + held, 1.0);
  EXPECT_DOUBLE_EQ(delta.Velocity(run.endUs), 250.0);
}

// The counter counts with the shaft when the direction byte is 1, against it otherwise; the
// byte can change at any time without the count jumping.
TEST(SimAxis, CounterSenseFollowsTheDirectionByte) {
  for (const uint8_t direction : {0, 1, 2}) {
    // Unary plus promotes the uint8_t so that the trace prints a number, not a character.
    SCOPED_TRACE(+direction);
    AxisModel delta(1);
    Memory memory = DefaultMemory();
    memory[address::kDirection] = direction;
    delta.PowerUp(memory, -40, false, 0);
    ASSERT_TRUE(delta.MoveSteps(1000, 0));
    const Travel run = RunUntilIdle(delta, 0, kMs);
    // From −40, the move gives 960 when counting with the shaft and −1040 against it; bytes 0 and
    // 2 both count against.
    EXPECT_EQ(delta.Counter(run.endUs), direction == 1 ? 960 : -1040);
  }
  AxisModel delta(1);
  delta.SetRate(100.0, 0);
  const int32_t before = delta.Counter(10 * kSecond);
  // At 100 steps/s for 10 s, counting against the shaft, the counter is near −1000; after the byte
  // becomes 1 it continues from the same value and climbs.
  EXPECT_NEAR(before, -1000, 1);
  delta.EditMemory(10 * kSecond)[address::kDirection] = 1;
  EXPECT_EQ(delta.Counter(10 * kSecond), before);
  EXPECT_NEAR(delta.Counter(20 * kSecond), before + 1000, 1);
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
  // The third PowerUp argument marks the mount parked, so axis 0 starts without tracking.
  parked.PowerUp(DefaultMemory(), 7, true, 0);
  EXPECT_FALSE(parked.Tracking()) << "a parked mount powers up without tracking";
  EXPECT_EQ(parked.Counter(10 * kSecond), 7);
}

}  // namespace
}  // namespace zelt::sim
