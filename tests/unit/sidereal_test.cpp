#include "position/sidereal.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>

#include "common/error.h"
#include "common/numbers.h"
#include "support/fake_clock.h"

namespace zelt::position {
namespace {

// Library date (days since 1899-12-30) of a civil date and time of day.
double LibraryDate(int year, unsigned month, unsigned day, double hours = 0) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year{year} / month / day};
  const sys_days epoch{std::chrono::year{1899} / 12 / 30};
  return static_cast<double>((date - epoch).count()) + hours / 24.0;
}

// The signed difference a - b brought into [-pi, pi).
double AngleDifference(double a, double b) {
  double d = std::fmod(a - b + kPi, kTwoPi);
  if (d < 0) d += kTwoPi;
  return d - kPi;
}

TEST(Sidereal, NormalizeAngleBringsIntoOneTurn) {
  const struct {
    double angle;
    double expected;
  } cases[] = {
      {-0.1, kTwoPi - 0.1}, {kTwoPi, 0}, {4 * kPi + 1, 1},          {0, 0},
      {-kTwoPi, 0},         {3.0, 3.0},  {-7.0, -7.0 + 2 * kTwoPi},
  };
  for (const auto& c : cases) {
    double angle = c.angle;
    NormalizeAngle(angle);
    EXPECT_NEAR(angle, c.expected, 1e-15) << c.angle;
  }

  // Far outside the turn the result still lies in it and names the same direction.
  for (double far : {1e6, -3.5e9, 1e300, -1e300}) {
    double angle = far;
    NormalizeAngle(angle);
    EXPECT_GE(angle, 0) << far;
    EXPECT_LT(angle, kTwoPi) << far;
    if (std::fabs(far) < 1e10) {
      EXPECT_NEAR(std::sin(angle), std::sin(far), 1e-6) << far;
    }
  }
  for (double bad : {INFINITY, -INFINITY, NAN}) {
    double angle = bad;
    NormalizeAngle(angle);
    EXPECT_TRUE(std::isnan(angle)) << bad;
  }
}

TEST(Sidereal, AngleAtEpochAndLongitudeShift) {
  EXPECT_NEAR(SiderealAngle(0, 1.5), 67125.836 / 86400 * kTwoPi, 1e-12);  // 18 h 38 min 45.836 s

  for (double date : {1.5, 36525.25, 45000.9, 54321.0, 60000.6}) {
    const double greenwich = SiderealAngle(0, date);
    EXPECT_NEAR(AngleDifference(SiderealAngle(-kPi / 2, date), greenwich), kPi / 2, 1e-12);
    EXPECT_NEAR(AngleDifference(SiderealAngle(0.1, date), greenwich), -0.1, 1e-12);
    for (double longitude : {0.0, -kPi / 2, 3.0, -3.0}) {
      const double theta = SiderealAngle(longitude, date);
      EXPECT_GE(theta, 0);
      EXPECT_LT(theta, kTwoPi);
    }
  }
}

TEST(Sidereal, AgreesWithTheReferenceLibraryFrom1990To2050) {
  double largest = 0;  // seconds of time
  for (int year = 1990; year <= 2050; year += 4) {
    for (unsigned month : {1u, 4u, 7u, 10u}) {
      for (double hours : {0.0, 5.25, 13.5, 23.9}) {
        const double date = LibraryDate(year, month, 17, hours);
        // UT1 taken as UTC; library date d is Julian date d + 2415018.5.
        const double reference = eraGmst82(2400000.5, date + 2415018.5 - 2400000.5);
        const double seconds =
            std::fabs(AngleDifference(SiderealAngle(0, date), reference)) * 86400 / kTwoPi;
        largest = std::max(largest, seconds);
      }
    }
  }
  std::cout << "largest difference to eraGmst82: " << largest << " s of time\n";
  EXPECT_LE(largest, 0.2);
}

TEST(Sidereal, HourAngleLiesInOpenMinusPiToPi) {
  // A date whose sidereal angle lies in [4, 4.8): there s + pi is exact in a double, so the
  // difference is exactly -pi.
  double date = 45000;
  double s = SiderealAngle(0, date);
  while (s < 4.0 || s >= 4.8) s = SiderealAngle(0, date += 0.01);
  const double ra = s + kPi;
  ASSERT_EQ(static_cast<long double>(s) - ra, -static_cast<long double>(kPi));
  EXPECT_EQ(HourAngleAt(date, 0, ra), static_cast<long double>(kPi));

  for (double right : {0.0, 1.0, s, s - kPi, 3.0, 5.5, kTwoPi - 1e-9}) {
    const long double h = HourAngleAt(date, 0, right);
    EXPECT_GT(h, -kPi) << right;
    EXPECT_LE(h, kPi) << right;
    EXPECT_NEAR(AngleDifference(static_cast<double>(h), s - right), 0, 1e-12) << right;
  }
}

TEST(Sidereal, HourAngleOfARightAscensionOutsideOneTurnStaysInRange) {
  // At utcDate 1.5 and longitude 0 the sidereal angle is 67125.836 s of a day: about 4.8814.
  const double date = 1.5;
  const double s = SiderealAngle(0, date);
  const struct {
    double ra;
    double sameAs;  // the right ascension within one turn that it stands for
  } cases[] = {
      {20.0, 20.0 - 3 * kTwoPi},
      {kTwoPi + 1.0, 1.0},
      {-0.5, kTwoPi - 0.5},
      {-4 * kPi + 0.3, 0.3},
      {s + kTwoPi, s},
      {1000.0, std::fmod(1000.0, kTwoPi)},
      {-1000.0, kTwoPi - std::fmod(1000.0, kTwoPi)},
  };
  for (const auto& c : cases) {
    const long double h = HourAngleAt(date, 0, c.ra);
    EXPECT_GT(h, -kPi) << c.ra;
    EXPECT_LE(h, kPi) << c.ra;
    EXPECT_NEAR(static_cast<double>(h), static_cast<double>(HourAngleAt(date, 0, c.sameAs)), 1e-9)
        << c.ra;
  }
}

TEST(Sidereal, TimeZoneHoursTruncatesTheBias) {
  using Result = platform::TimeZoneInfo::Result;
  const struct {
    platform::TimeZoneInfo zone;
    int32_t expected;
  } cases[] = {
      {{Result::Unknown, -60, 0, 0}, -1},   {{Result::Standard, -330, 0, -60}, -5},
      {{Result::Standard, -345, 0, 0}, -5}, {{Result::Daylight, -60, 0, -60}, -2},
      {{Result::Standard, 300, 0, -60}, 5}, {{Result::Daylight, 300, 0, -60}, 4},
      {{Result::Standard, 570, 0, 0}, 9},   {{Result::Unknown, 0, 30, 30}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeZoneHours(c.zone), c.expected) << c.zone.bias;

  try {
    TimeZoneHours({Result::Failed, 0, 0, 0});
    ADD_FAILURE() << "no error";
  } catch (const DriverError& e) {
    EXPECT_STREQ(e.what(),
                 "Erreur Fatale : Librairie ZELT32 \"GetTimeZoneInformation\" a échoué !");
  }
}

TEST(Sidereal, AnglesNowDependOnTheInstantNotOnTheZone) {
  // One instant seen from Greenwich, India (UTC+05:30) and the Marquesas (UTC-09:30).
  const double utc = LibraryDate(2024, 3, 9, 21.2);
  const struct { int32_t biasMinutes; } zones[] = {{0}, {-330}, {570}};
  const double ra = 1.2;
  const double longitude = -1.3;
  const long double expected = HourAngleAt(utc, longitude, ra);
  for (const auto& z : zones) {
    test::FakeClock clock;
    clock.SetNow(utc - z.biasMinutes / 1440.0);
    clock.SetUtcBiasMinutes(z.biasMinutes);
    EXPECT_NEAR(static_cast<double>(HourAngle(clock, longitude, ra)), static_cast<double>(expected),
                1e-9)
        << z.biasMinutes;
    EXPECT_NEAR(SiderealAngleNow(clock, longitude), SiderealAngle(longitude, utc), 1e-9);
  }
}

TEST(Sidereal, HourAngleRunsOnThroughADaylightSavingChange) {
  // Central Europe, last Sunday of March: at 02:00 local the clocks go to 03:00.
  test::FakeClock clock;
  clock.SetNow(LibraryDate(2024, 3, 31, 1.5));  // 01:30 CET = 00:30 UTC
  clock.SetUtcBiasMinutes(-60);
  const long double before = HourAngle(clock, 0, 2.0);

  clock.SetNow(LibraryDate(2024, 3, 31, 3.5));  // 03:30 CEST = 01:30 UTC, one hour later
  clock.SetUtcBiasMinutes(-120);
  const long double after = HourAngle(clock, 0, 2.0);

  EXPECT_NEAR(AngleDifference(static_cast<double>(after), static_cast<double>(before)),
              kSiderealRate / 24, 1e-6);
}

}  // namespace
}  // namespace zelt::position
