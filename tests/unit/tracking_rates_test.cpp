#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "common/numbers.h"
#include "link/framed_orders.h"
#include "motion/tracking_rates.h"

namespace zelt::motion {
namespace {

struct Sent {
  std::string place;
  int axis;
  link::FramedOrder order;
};

class Recorder {
 public:
  SendWhenIdle Send() {
    return [this](std::string_view place, int axis, const link::FramedOrder& order) {
      sent.push_back({std::string(place), axis, order});
    };
  }
  std::vector<Sent> sent;
};

std::vector<uint8_t> Bytes(const link::FramedOrder& o) {
  auto p = o.Payload();
  return {p.begin(), p.end()};
}

// The free rates from their definitions: the target's motion in radians per hour; Alpha's motor
// runs at the sidereal rate in degrees per hour (15.0410686...) less the target's own motion,
// Delta's at the target's motion; microsteps per second at 4608000 per turn.
constexpr double kSiderealDegreesPerHour = 15.041068619585432842;
double AlphaFreeRate(double raRate) {
  return 4608000 * (kSiderealDegreesPerHour - raRate * 180 / kPi) / (360 * 3600);
}
double DeltaFreeRate(double decRate) {
  return 4608000 * decRate / (2 * kPi * 3600);
}

SpeedRecord Speeds() {
  SpeedRecord s;
  s.V_Sideral_AD = 53.48;
  s.V_Guidage_AD = 53.48;
  s.Resol_AD = 4608000;
  s.Resol_DEC = 4608000;
  return s;
}

TEST(TrackingRates, SolarAndLunarSendTheRoundedRateAndBecomeTheTrackingRate) {
  struct Case {
    void (*start)(const SpeedRecord&, CurrentTrackingRate&, const SendWhenIdle&);
    const char* place;
    double expected;  // Round(53.48 x k)
  };
  for (const Case& c : {Case{StartSolarTracking, "StartSolarEngine", 53.0},   // 53.3336
                        Case{StartMoonTracking, "StartMoonEngine", 52.0}}) {  // 51.6724
    SpeedRecord s = Speeds();
    CurrentTrackingRate current(53.48);
    Recorder r;
    c.start(s, current, r.Send());
    EXPECT_EQ(current.Get(), c.expected);
    // The configured rates stay as read.
    EXPECT_EQ(s.V_Sideral_AD, 53.48);
    EXPECT_EQ(s.V_Guidage_AD, 53.48);
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].place, c.place);
    EXPECT_EQ(r.sent[0].axis, 0);
    EXPECT_EQ(Bytes(r.sent[0].order), Bytes(link::framed::SetRate(c.expected)));
    // The current-rate question now compares with this rate, not the sidereal one.
    EXPECT_DOUBLE_EQ(CurrentSpeedRatioRA(c.expected, current.Get()), 1.0);
  }
  EXPECT_EQ(SolarRate(53.48), 53.0);
  EXPECT_EQ(LunarRate(53.48), 52.0);
}

TEST(TrackingRates, SolarRateWithoutTimerValueChangesNothing) {
  SpeedRecord s = Speeds();
  s.V_Sideral_AD = 0.4;  // rounds to 0
  CurrentTrackingRate current(53.48);
  Recorder r;
  EXPECT_THROW(StartSolarTracking(s, current, r.Send()), DriverError);
  EXPECT_TRUE(r.sent.empty());
  EXPECT_EQ(current.Get(), 53.48);
}

TEST(TrackingRates, ReturnToSiderealOrdersThenRate) {
  const SpeedRecord s = Speeds();
  CurrentTrackingRate current(53.0);
  Recorder r;
  ReturnToSidereal(s, current, kStopFreeSpeedPlace, r.Send());
  ASSERT_EQ(r.sent.size(), 3u);
  const std::vector<std::pair<int, uint8_t>> expected = {
      {0, link::StartTracking}, {0, link::NominalRate}, {1, link::NominalRate}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.sent[i].place, "StopFreeSpeed");
    EXPECT_EQ(r.sent[i].axis, expected[i].first);
    EXPECT_EQ(r.sent[i].order.bytes[0], expected[i].second);
  }
  EXPECT_EQ(current.Get(), 53.48);

  // A failed order leaves the tracking rate as it was.
  current.Set(53.0);
  EXPECT_THROW(ReturnToSidereal(s, current, kReturnToSideralPlace,
                                [](std::string_view, int, const link::FramedOrder&) {
                                  Raise("Erreur lecture état mouvement ZELT32, pas de réponse !");
                                }),
               DriverError);
  EXPECT_EQ(current.Get(), 53.0);
}

TEST(TrackingRates, FreeRatesSignRules) {
  // A positive rate turns a motor its tracking way (north on Delta with the tube east) whatever
  // the direction flags, which only say how the counters count.
  struct Case {
    bool dirDec, german, tubeWest;
    double decRate;
    uint8_t sign;  // SetRate's fifth argument
  };
  const Case cases[] = {
      {false, true, false, 0.1, 1},  // German, tube east: north is the + way
      {true, true, false, 0.1, 1},   // DIR_DEC changes nothing
      {false, true, true, 0.1, 0},   // German, tube west: north is the - way
      {true, true, true, 0.1, 0},    {false, false, true, 0.1, 1},  // a fork mount has no west side
      {true, false, false, -0.1, 0},
  };
  for (const Case& c : cases) {
    SpeedRecord s = Speeds();
    s.DIR_DEC = c.dirDec;
    Recorder r;
    SetFreeRates(s, c.german, c.tubeWest, 0, c.decRate, r.Send());
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].axis, 1);
    EXPECT_EQ(r.sent[0].place, "SetFreeSpeed");
    EXPECT_EQ(r.sent[0].order.bytes[5], c.sign) << c.dirDec << c.german << c.tubeWest;
    EXPECT_NEAR(std::abs(FreeRatesOf(s, c.german, c.tubeWest, 0, c.decRate).delta),
                DeltaFreeRate(0.1), 1e-9);
  }

  // Alpha: the motor runs at the sidereal rate less the target's own motion (radians per hour),
  // with either direction flag.
  for (const bool dirAD : {false, true}) {
    SpeedRecord s = Speeds();
    s.DIR_AD = dirAD;
    EXPECT_NEAR(FreeRatesOf(s, false, false, 0.1, 0).alpha, AlphaFreeRate(0.1), 1e-9);
    EXPECT_NEAR(FreeRatesOf(s, true, true, -0.1, 0).alpha, AlphaFreeRate(-0.1), 1e-9);
  }
  SpeedRecord s = Speeds();
  Recorder r;
  SetFreeRates(s, false, false, 0.1, 0.1, r.Send());
  ASSERT_EQ(r.sent.size(), 2u);
  EXPECT_EQ(r.sent[0].axis, 0);
  EXPECT_EQ(Bytes(r.sent[0].order), Bytes(link::framed::SetRate(AlphaFreeRate(0.1))));
  EXPECT_EQ(r.sent[1].axis, 1);
}

TEST(TrackingRates, FreeRatesSendNothingForZeroOrWhenOneRateHasNoTimerValue) {
  SpeedRecord s = Speeds();
  Recorder r;
  SetFreeRates(s, true, false, 0, 0, r.Send());
  EXPECT_TRUE(r.sent.empty());
  // Delta so slow its timer value passes 2^32: Alpha must not be sent alone.
  EXPECT_THROW(SetFreeRates(s, false, false, 0.1, 1e-9, r.Send()), DriverError);
  EXPECT_TRUE(r.sent.empty());
}

TEST(TrackingRates, GetSpeedOrderAndAxes) {
  SpeedRecord s;
  s.Resol_AD = 1000;
  s.Resol_DEC = 2000;
  s.V_Guidage_AD = 11;  // the configured guide rate: GetSpeed gives the current one
  s.V_Guidage_DEC = 2, s.V_Corr_P_AD = 3, s.V_Corr_P_DEC = 4;
  s.V_Corr_M_AD = 5, s.V_Corr_M_DEC = 6, s.V_Point_L_AD = 7, s.V_Point_L_DEC = 8;
  s.V_Point_R_AD = 9, s.V_Point_R_DEC = 10;
  const auto v = SpeedsRadiansPerSecond(s, 1);
  for (int i = 0; i < 10; ++i) {
    const double resolution = i % 2 == 0 ? 1000 : 2000;
    EXPECT_DOUBLE_EQ(v[i], (i + 1) / resolution * 2 * 3.14159265358979323846) << i;
  }
  s.Resol_DEC = 0;
  try {
    SpeedsRadiansPerSecond(s, 1);
    FAIL();
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()), "Erreur GetSpeed -> Floating point division by zero");
  }
}

TEST(TrackingRates, RateQuestions) {
  EXPECT_EQ(CurrentSpeedRatioRA(0, 53.48), 0);
  EXPECT_DOUBLE_EQ(CurrentSpeedRatioRA(26.74, 53.48), 0.5);
  EXPECT_EQ(CurrentSpeedRatioRA(26.74, 0), 0);  // no ratio: 0
  EXPECT_EQ(CurrentSpeedDEC(0, 4608000), 0);
  // The Delta rate in turns per day, the export's day being 86164.48374443188618 s: an axis
  // that turns once in that time reads 1, twice as fast on a coarser axis 2.
  const double day = 86164.48374443188618;
  EXPECT_DOUBLE_EQ(CurrentSpeedDEC(4608000 / day, 4608000), 1.0);
  EXPECT_DOUBLE_EQ(CurrentSpeedDEC(2 * 2304000 / day, 2304000), 2.0);
  EXPECT_EQ(CurrentSpeedDEC(10, 0), 1.0);  // no value: 1

  const KingPecAnswer a = KingPecState(true, false);
  EXPECT_EQ(a.king, 1);
  EXPECT_EQ(a.pec, 0);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(KingPecState(false, true).result, 1);
}

}  // namespace
}  // namespace zelt::motion
