#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "link/framed_orders.h"
#include "motion/king.h"
#include "motion/pec_correction.h"
#include "motion/tracking_update.h"

namespace zelt::motion {
namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;
constexpr double kDeg = 3.14159265358979323846 / 180;

// King's formula evaluated another way: the star as a unit vector of the equatorial frame,
// rotated into the horizon frame, in extended precision.
long double KingByVectors(long double phi, long double delta, long double h) {
  const long double x = std::cos(delta) * std::cos(h), y = std::cos(delta) * std::sin(h);
  const long double z = std::sin(delta);
  const long double rho = std::sqrt(x * x + y * y);  // cos delta
  const long double sinAlt = z * std::sin(phi) + x * std::cos(phi);
  const long double num = std::cos(phi) * (std::cos(phi) * rho + std::sin(phi) * z * x / rho);
  return 1 - 0.000277L * num / (rho * sinAlt * sinAlt);
}

TEST(King, MatchesAnIndependentEvaluationOverTheSky) {
  int compared = 0;
  for (double lat : {45.0, -33.0, 0.0, 70.0, -80.0}) {
    for (double dec : {-75.0, -40.0, -5.0, 0.0, 20.0, 55.0, 85.0}) {
      for (double ha : {-170.0, -90.0, -45.0, 0.0, 30.0, 100.0, 180.0}) {
        const long double phi = lat * kPiL / 180, delta = dec * kPiL / 180, h = ha * kPiL / 180;
        const long double sinAlt =
            std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h);
        if (std::fabs(sinAlt) < 0.1L) continue;  // near the horizon: see the next test
        const long double expected = KingByVectors(phi, delta, h);
        const double got = KingFactor(lat * kDeg, dec * kDeg, ha * kDeg);
        EXPECT_LT(std::fabs((got - expected) / expected), 1e-12L) << lat << " " << dec << " " << ha;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 100);
}

TEST(King, OneWhereTheFormulaDividesByZeroOrHasNoUsableValue) {
  struct Case {
    double lat, dec, ha;  // degrees
  };
  const Case cases[] = {
      {45, 90, 0},   {45, 90, 135}, {-30, -90, 60},  // celestial poles
      {45, 0, 90},   {0, 0, 90},    {-45, 0, -90},   // horizon
      {45, -45, 0},                                  // horizon (south point)
      {45, 0.3, 91},                                 // half a degree up: factor below 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(KingFactor(c.lat * kDeg, c.dec * kDeg, c.ha * kDeg), 1.0)
        << c.lat << " " << c.dec << " " << c.ha;
}

TrackingRateInputs Inputs() {
  TrackingRateInputs in;
  in.trackingRate = 100;
  in.latitude = 45 * kDeg;
  in.declination = 30 * kDeg;
  in.hourAngle = 20 * kDeg;
  return in;
}

TEST(TrackingUpdate, KingAtThePoleSendsTheTrackingRate) {
  TrackingRateInputs in = Inputs();
  in.kingActive = true;
  in.declination = 90 * kDeg;
  const TrackingRateUpdate u = ComputeTrackingRate(in);
  EXPECT_EQ(u.rate, 100);
  EXPECT_EQ(u.pecPosition, 0);
  EXPECT_EQ(u.lines, (std::vector<std::string>{"King Update : 100.0000000000"}));
  EXPECT_EQ(u.sentLine, "PEC Update : 800000.0000000000");
  const auto expected = link::framed::SetRate(100.0);
  EXPECT_EQ(u.order.bytes, expected.bytes);
  EXPECT_EQ(u.order.size, 6);
}

// King's rate is slower than sidereal: at the zenith (declination = latitude, hour angle 0) it
// is the sidereal rate x (1 - 0.000277), 15.0369"/s against 15.0411"/s.
TEST(TrackingUpdate, KingAtTheZenithTracksSlowerThanSidereal) {
  // The sky turns 360° (1296000") in a sidereal day of 86164.0905 s.
  const double sidereal = 1296000 / 86164.0905;
  TrackingRateInputs in = Inputs();
  in.kingActive = true;
  in.declination = in.latitude;
  in.hourAngle = 0;
  in.trackingRate = sidereal;
  const TrackingRateUpdate u = ComputeTrackingRate(in);
  // At the zenith the vector evaluation's ratio is 1: the factor is 1 - 0.000277.
  EXPECT_NEAR(KingByVectors(in.latitude, in.declination, 0), 1 - 0.000277L, 1e-15L);
  EXPECT_NEAR(u.rate, sidereal * (1 - 0.000277), 1e-12);
  EXPECT_NEAR(u.rate, 15.0369, 1e-4);
}

TEST(TrackingUpdate, PecWithAllPeriodsZeroKeepsTheKingRate) {
  TrackingRateInputs in = Inputs();
  in.kingActive = true;
  in.pecActive = true;
  in.pecIndex = 6400;
  const double king = 100 * KingFactor(in.latitude, in.declination, in.hourAngle);
  const TrackingRateUpdate u = ComputeTrackingRate(in);
  EXPECT_EQ(u.rate, king);
  EXPECT_NE(king, 100);
  EXPECT_EQ(u.pecPosition, 0);  // Frac(6400 / 25600) x period 0
  EXPECT_EQ(u.lines,
            (std::vector<std::string>{Format("King Update : %1.10f", king), "PEC update start",
                                      "Periode=0", "Periode=0", "Periode=0", "Periode=0"}));
}

TEST(TrackingUpdate, PecHarmonicsOfTheWormPhase) {
  TrackingRateInputs in = Inputs();
  in.pecActive = true;
  in.pecIndex = 6400;  // a quarter turn: P = 120 arc seconds of a 480" worm
  in.pec.period[1] = 480, in.pec.amplitude[1] = 2, in.pec.phase[1] = 10;
  in.pec.period[2] = 240, in.pec.amplitude[2] = 0.5, in.pec.phase[2] = 30;
  in.pec.period[5] = 100, in.pec.amplitude[5] = 50;  // slots past 4 are not used
  const TrackingRateUpdate u = ComputeTrackingRate(in);
  EXPECT_DOUBLE_EQ(u.pecPosition, 120);
  // Harmonic i: 2π A / T × sin(2π / T × (i (P + phase) + Δ)), Δ = 15.041" of sky in the 1000 ms
  // update; the rate is multiplied by 1 − their sum.
  const double delta = 1000 * 15.041 / 1000;
  const double first = 2 * kPiL * 2 / 480 * std::sin(2 * kPiL / 480 * (1 * (120 + 10) + delta));
  const double second = 2 * kPiL * 0.5 / 240 * std::sin(2 * kPiL / 240 * (2 * (120 + 30) + delta));
  EXPECT_NEAR(u.rate, 100 * (1 - (first + second)), 1e-10);
  EXPECT_EQ(u.lines[0], "PEC update start");
  EXPECT_EQ(u.lines[1], "Periode=480");
  EXPECT_EQ(u.lines[2], "Periode=240");
  EXPECT_EQ(u.sentLine, Format("PEC Update : %1.10f", 80000000 / u.rate));
}

TEST(TrackingUpdate, RateWithoutTimerValueRaisesBeforeAnything) {
  TrackingRateInputs in = Inputs();
  in.trackingRate = 0;
  in.kingActive = true;
  EXPECT_THROW(ComputeTrackingRate(in), DriverError);
}

TEST(PecTables, LoadChecksFirstAndClearsUnusedSlots) {
  PecTables tables;
  const double four[] = {480, 240, 160, 120};
  const double phases[] = {1, 2, 3, 4};
  const double amps[] = {5, 6, 7, 8};
  LoadPecTables(tables, four, phases, amps);
  EXPECT_EQ(tables.period[4], 120);
  EXPECT_EQ(tables.amplitude[1], 5);
  EXPECT_EQ(tables.phase[0], 0);

  const PecTables before = tables;
  const std::vector<double> many(21, 100.0);
  try {
    LoadPecTables(tables, many, many, many);
    FAIL();
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()), "PEC : 21 périodes, 20 au plus");
  }
  try {
    LoadPecTables(tables, four, std::span(phases, 3), amps);
    FAIL();
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()), "PEC : 4 périodes pour 3 phases et 4 amplitudes");
  }
  EXPECT_THROW(LoadPecTables(tables, four, phases, std::span(amps, 2)), DriverError);
  EXPECT_EQ(tables.period, before.period);
  EXPECT_EQ(tables.phase, before.phase);
  EXPECT_EQ(tables.amplitude, before.amplitude);

  // A shorter table leaves no harmonic of the earlier one behind.
  LoadPecTables(tables, std::span(four, 2), phases, amps);
  EXPECT_EQ(tables.period[2], 240);
  EXPECT_EQ(tables.period[3], 0);
  EXPECT_EQ(tables.amplitude[4], 0);
  // Twenty is the limit, more phases than periods is fine.
  LoadPecTables(tables, std::span(many.data(), 20), many, many);
  EXPECT_EQ(tables.period[20], 100);
}

TEST(PecTables, OpenArrays) {
  const double values[] = {1, 2, 3};
  EXPECT_EQ(OpenArray(values, 2).size(), 3u);
  EXPECT_TRUE(OpenArray(nullptr, -1).empty());
  EXPECT_THROW(OpenArray(nullptr, 0), DriverError);
  EXPECT_THROW(OpenArray(values, -2), DriverError);
}

}  // namespace
}  // namespace zelt::motion
