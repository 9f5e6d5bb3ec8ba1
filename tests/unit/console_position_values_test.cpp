// The console's position values: measured rates, the hour-angle split, and the raw
// right-ascension arc seconds fed by the worm phase counter.
#include <gtest/gtest.h>

#include <cmath>

#include "common/numbers.h"
#include "console/console_fill.h"
#include "position/measured_rates.h"
#include "position/parked_position.h"
#include "position/raw_arcsec.h"
#include "position/sidereal.h"

namespace zelt::position {
namespace {

constexpr double kSecond = 1.0 / 86400;

TEST(MeasuredRates, StepsPerSecondBetweenUpdates) {
  diag::InfosConsoleVar console;
  console.previousSampleTime = 46000.25;
  console.previousAlpha = 1000;
  console.previousDelta = -50;
  EXPECT_FALSE(UpdateMeasuredRates(console, 1030, -90, 46000.25 + 2 * kSecond).has_value());
  // Dates near 46000 days resolve about a microsecond.
  EXPECT_NEAR(console.measuredAlphaRate, 15, 1e-4);
  EXPECT_NEAR(console.measuredDeltaRate, -20, 1e-4);
  EXPECT_EQ(console.previousAlpha, 1030);
  EXPECT_EQ(console.previousDelta, -90);
}

TEST(MeasuredRates, NoTimeElapsedIsANonFatalWarningThatChangesNothing) {
  diag::InfosConsoleVar console;
  console.previousSampleTime = 46000.5;
  console.measuredAlphaRate = 7;
  console.previousAlpha = 3;
  const auto warning = UpdateMeasuredRates(console, 99, 99, 46001.5);  // a whole day: dt 0
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(*warning,
            "Avertissement (non fatal), problème de calcul lignes  : 928 à 937 -> Division by "
            "zero");
  EXPECT_EQ(console.measuredAlphaRate, 7);
  EXPECT_EQ(console.previousAlpha, 3);
}

TEST(ConsoleValues, HourAngleSplit) {
  const struct {
    double hours;  // hour angle in hours
    double h, m, s;
  } cases[] = {
      {1.505, 1, 30, 18}, {-2.755, -2, 45, 18}, {11.999, 11, 59, 56.4},
      {-0.51, 0, 30, 36}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const HourAngleSplit split = SplitHourAngle(c.hours * kPi / 12);
    EXPECT_EQ(split.hours, c.h) << c.hours;
    EXPECT_EQ(split.minutes, c.m) << c.hours;
    EXPECT_NEAR(split.seconds, c.s, 1e-6) << c.hours;
  }
  // Between -1 h and 0 the hours are a negative zero: the console can still show "east".
  EXPECT_TRUE(std::signbit(SplitHourAngle(-0.51 * kPi / 12).hours));
  EXPECT_FALSE(std::signbit(SplitHourAngle(0.51 * kPi / 12).hours));
}

TEST(ConsoleValues, FillAfterUpdate) {
  diag::InfosConsoleVar console;
  console.controllerRate = 15.04;  // the tracking-state fields are not this step's
  FillConsoleAfterUpdate(console, {46000.5, 12, -34, {-3, 20, 1.5}, 2.25, 777});
  EXPECT_EQ(console.previousSampleTime, 46000.5);
  EXPECT_EQ(console.alphaCounter, 12);
  EXPECT_EQ(console.deltaCounter, -34);
  EXPECT_EQ(console.hourAngleHours, -3);
  EXPECT_EQ(console.hourAngleMinutes, 20);
  EXPECT_EQ(console.hourAngleSeconds, 1.5);
  EXPECT_EQ(console.pecPosition, 2.25);
  EXPECT_EQ(console.pecIndexCopy, 777);
  EXPECT_EQ(console.controllerRate, 15.04);
}

TEST(RawAlphaArcsec, AccumulatesWormMotionAcrossTheWrap) {
  constexpr int32_t kResolution = 9216000;  // one worm turn is then 3600 arc seconds
  RawAlphaArcsec raw;
  ResetRawAlphaArcsec(raw, 12800, kResolution);
  EXPECT_DOUBLE_EQ(raw.RawAlphaArcsec, 1800);
  EXPECT_EQ(raw.LastRawPecIndex, 12800);
  EXPECT_DOUBLE_EQ(AdvanceRawAlphaArcsec(raw, 19200, kResolution), 2700);
  EXPECT_DOUBLE_EQ(AdvanceRawAlphaArcsec(raw, 25000, kResolution), 3515.625);
  // The counter passed 25600 and started again: 600 + 25600 - 25000 = 1200 units.
  EXPECT_DOUBLE_EQ(AdvanceRawAlphaArcsec(raw, 600, kResolution), 3515.625 + 168.75);
  EXPECT_EQ(raw.LastRawPecIndex, 600);
  EXPECT_DOUBLE_EQ(AdvanceRawAlphaArcsec(raw, 600, kResolution), 3515.625 + 168.75);

  // Before a connection the resolution may still be 0: nothing is added, nothing is infinite.
  RawAlphaArcsec unconnected;
  ResetRawAlphaArcsec(unconnected, 100, 0);
  EXPECT_EQ(AdvanceRawAlphaArcsec(unconnected, 200, 0), 0);
  EXPECT_EQ(unconnected.LastRawPecIndex, 200);
}

TEST(ParkedPosition, RightAscensionOfTheParkHourAngleNow) {
  const double utc = 45678.875;
  for (double parkHourAngle : {0.0, 1.2, -2.5, 3.0}) {
    const SkyPosition p = ParkedPosition(0.05, utc, parkHourAngle, -0.7);
    EXPECT_GE(p.alpha, 0);
    EXPECT_LT(p.alpha, kTwoPi);
    EXPECT_NEAR(static_cast<double>(HourAngleAt(utc, 0.05, p.alpha)), parkHourAngle, 1e-12);
    EXPECT_EQ(p.delta, -0.7);
  }
}

TEST(ConsoleHourAngle, SplitsWithoutSixtySecondsAndKeepsTheSign) {
  const double hour = 3.14159265358979323846 / 12;
  HourAngleSplit p = SplitHourAngle(-12.5 * hour);
  EXPECT_EQ(p.hours, -12);
  EXPECT_EQ(p.minutes, 30);  // not 29:59.99999 from the radians' rounding
  EXPECT_EQ(p.seconds, 0);
  p = SplitHourAngle((3 + 7 / 60.0 + 5.5 / 3600) * hour);
  EXPECT_EQ(p.hours, 3);
  EXPECT_EQ(p.minutes, 7);
  EXPECT_NEAR(p.seconds, 5.5, 1e-9);
  p = SplitHourAngle(-0.5 * hour);  // east, less than an hour: the sign stays on -0
  EXPECT_TRUE(std::signbit(p.hours));
  EXPECT_EQ(p.minutes, 30);
}

}  // namespace
}  // namespace zelt::position
