// The rate orders on a scripted controller: which orders go out in which order, what stays
// unchanged when an order is refused, and the rate re-applied by the periodic update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "host/driver_state.h"
#include "motion/king.h"
#include "motion/rate_control.h"
#include "motion/tracking_rate_update.h"
#include "support/checks.h"
#include "support/scripted_controller.h"

namespace zelt::motion {
namespace {

using Strings = std::vector<std::string>;

using test::ErrorOf;

// Each test gets a scripted controller whose state tracks at 53.48, which is also the configured
// sidereal and guide rate, with 4608000 steps per turn on both axes. Every rate order therefore
// starts from a known tracking rate.
class RateOrders : public ::testing::Test {
 protected:
  RateOrders() {
    SpeedRecord& s = state.settings.SpeedIntZELT;
    s.V_Sideral_AD = s.V_Guidage_AD = 53.48;
    state.trackingRate.Set(53.48);
    s.Resol_AD = s.Resol_DEC = 4608000;
  }

  // The log lines at the tracking update's place, without the place.
  Strings UpdateLines() const {
    Strings lines;
    const std::string prefix = "(RetrieveDataAlphaDelta_Internal) ";
    for (const std::string& line : driver.LogTexts())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
  }

  // Declared before state because members are built in declaration order and state binds to the
  // object driver owns; the other order would bind the reference before driver exists.
  test::ScriptedController driver;
  DriverState& state = *driver.state;
};

// ReturnToSidereal sends three orders and sets the rate back to V_Sideral_AD. Solar and lunar
// rates are the sidereal rate scaled and rounded to a whole number: 53.48 × 0.99726 ≈ 53.33 → 53,
// and 53.48 × 0.9662 ≈ 51.67 → 52.
TEST_F(RateOrders, SiderealSolarMoonAndKingPecStops) {
  state.trackingRate.Set(50);
  state.rates.ReturnToSidereal(kStopFreeSpeedPlace);
  EXPECT_EQ(driver.Orders(), (Strings{"0 N", "0 S", "1 S"}));
  EXPECT_EQ(state.trackingRate.Get(), 53.48);

  state.rates.StartSolar();
  EXPECT_EQ(state.trackingRate.Get(), std::nearbyint(53.48 * 0.99726222222222222));
  state.rates.StartMoon();
  EXPECT_EQ(state.trackingRate.Get(), std::nearbyint(53.48 * 0.9662));
  // The configured guide rate stays as read.
  EXPECT_EQ(state.settings.SpeedIntZELT.V_Guidage_AD, 53.48);
  // Orders() keeps every order sent so far: the three from ReturnToSidereal plus two more between
  // StartSolar and StartMoon.
  EXPECT_EQ(driver.Orders().size(), 5u);

  state.settings.King_Activated = state.settings.PEC_Activated = true;
  state.rates.StopKing();
  EXPECT_FALSE(state.settings.King_Activated);
  EXPECT_TRUE(state.settings.PEC_Activated);
  state.rates.StopPec();
  EXPECT_FALSE(state.settings.PEC_Activated);
  const Strings orders = driver.Orders();
  // Each stop clears only its own flag, then sends the same three orders as a return to sidereal,
  // which also brings the rate back from 52 to 53.48.
  EXPECT_EQ(Strings(orders.end() - 6, orders.end()),
            (Strings{"0 N", "0 S", "1 S", "0 N", "0 S", "1 S"}));
  EXPECT_EQ(state.trackingRate.Get(), 53.48);
}

TEST_F(RateOrders, WithoutAConnectionNothingIsSentAndNothingChanges) {
  // With the link closed, every rate order raises the no-connection text before it sends anything,
  // changes the King flag or changes the tracking rate.
  state.link.Close();
  state.settings.King_Activated = true;
  state.trackingRate.Set(50);
  for (const auto& order : std::vector<std::function<void()>>{
           [&] { state.rates.ReturnToSidereal(kReturnToSideralPlace); },
           [&] { state.rates.StartSolar(); }, [&] { state.rates.StartMoon(); },
           [&] { state.rates.SetFreeRates(0.1, 0.1); }, [&] { state.rates.StopKing(); },
           [&] { state.rates.StopPec(); }})
    EXPECT_EQ(ErrorOf(order), "Commande ZELT32 impossible : pas de connexion !");
  EXPECT_TRUE(driver.Orders(true).empty());
  EXPECT_TRUE(state.settings.King_Activated);
  EXPECT_EQ(state.trackingRate.Get(), 50);
}

TEST_F(RateOrders, RatesWithoutATimerValueRaiseBeforeAnyOrder) {
  SpeedRecord& s = state.settings.SpeedIntZELT;
  s.V_Sideral_AD = 0.3;  // solar and lunar round to 0
  state.trackingRate.Set(7);
  // Solar 0.3 × 0.997 ≈ 0.299 and lunar 0.3 × 0.9662 ≈ 0.29 both round to 0, which has no timer
  // value. Both raise the range error, and the rate 7 set before stays.
  EXPECT_EQ(ErrorOf([&] { state.rates.StartSolar(); }), kRangeErrorText);
  EXPECT_EQ(ErrorOf([&] { state.rates.StartMoon(); }), kRangeErrorText);
  EXPECT_EQ(state.trackingRate.Get(), 7);
  // 15.041 degrees per hour of offset stops the motor: rate 0.
  EXPECT_EQ(
      ErrorOf([&] { state.rates.SetFreeRates(15.041068619585432842 / 57.295779513082322865, 0); }),
      kRangeErrorText);
  // None of the three failing calls sent an order. The offset above is passed as 15.041 degrees
  // divided by 57.2958, that is, in radians.
  EXPECT_TRUE(driver.Orders(true).empty());
}

TEST_F(RateOrders, PecTablesOutsideTheContractLeaveEverythingUnchanged) {
  const double periods[] = {100, 50};
  const double two[] = {1, 2};
  // A valid two-period table is loaded first; its second period reads back at index 2 of the
  // stored tables.
  state.rates.StartPec(periods, two, two);
  state.consoleWindow.Create();
  // PEC is marked off in the settings and in the console model before the refused calls, so the
  // checks after them can show nothing was switched on.
  state.settings.PEC_Activated = false;
  state.consoleWindow.Model()->SetLibraryPecRunning(false);
  const PecTables before = state.pec.Get().tables;
  EXPECT_EQ(before.period[2], 50);

  const std::vector<double> many(21, 10.0);
  const double one[] = {1};
  // Each of these must raise: 21 periods, one phase for two periods, and one amplitude for two
  // periods.
  EXPECT_NE(ErrorOf([&] { state.rates.StartPec(many, many, many); }), "no error");
  EXPECT_NE(ErrorOf([&] { state.rates.StartPec(periods, one, two); }), "no error");
  EXPECT_NE(ErrorOf([&] { state.rates.StartPec(periods, two, one); }), "no error");
  EXPECT_EQ(state.pec.Get().tables.period, before.period);
  EXPECT_EQ(state.pec.Get().tables.amplitude, before.amplitude);
  EXPECT_FALSE(state.settings.PEC_Activated);
  EXPECT_TRUE(state.consoleWindow.Model()->PecPageEnabled());

  // Only a valid StartPec turns PEC on and disables the console's PEC page; StopPec enables the
  // page again.
  state.rates.StartPec(periods, two, two);
  EXPECT_TRUE(state.settings.PEC_Activated);
  EXPECT_FALSE(state.consoleWindow.Model()->PecPageEnabled());
  state.rates.StopPec();
  EXPECT_TRUE(state.consoleWindow.Model()->PecPageEnabled());
  EXPECT_EQ(driver.Orders(), (Strings{"0 N", "0 S", "1 S"}));  // StartPec sends nothing
}

TEST_F(RateOrders, RateQuestions) {
  state.settings.King_Activated = true;
  // KingPec reports the two flags as 1 and 0, with result 0.
  EXPECT_EQ(state.rates.KingPec().king, 1);
  EXPECT_EQ(state.rates.KingPec().pec, 0);
  EXPECT_EQ(state.rates.KingPec().result, 0);

  state.console.values.With([](diag::InfosConsoleVar& v) {
    v.measuredAlphaRate = 53;
    v.measuredDeltaRate = 4608000.0 / 86164.48374443188618;
  });
  // With the solar rate 53 in force, the measured 53 gives a ratio of exactly 1. The declination
  // ratio of 1 follows from a measured rate of 4608000 steps per 86164.48 seconds. Speeds()[0] is
  // the solar rate in radians: 53 / 4608000 × 2π.
  state.rates.StartSolar();  // the ratio is to the solar rate
  EXPECT_DOUBLE_EQ(state.rates.CurrentSpeedRA(), 53 / std::nearbyint(53.48 * 0.99726222222222222));
  EXPECT_DOUBLE_EQ(state.rates.CurrentSpeedDEC(), 1.0);
  EXPECT_DOUBLE_EQ(state.rates.Speeds()[0],
                   std::nearbyint(53.48 * 0.99726222222222222) / 4608000 * 2 * M_PI);
}

TEST_F(RateOrders, TrackingUpdateAppliesKingAndPecAndSendsOneOrder) {
  SettingsRecords& settings = state.settings;
  settings.Latitude = 0.8;
  struct Case {
    bool king, pec;
    double declination, hourAngle;
    double expectedRate;
    Strings lines;
  };
  // The expected King rate uses latitude 0.8, declination 0.3 and hour angle 1.2, the same values
  // as the second and third cases.
  const double king = 53.48 * KingFactor(0.8, 0.3, 1.2);
  const Case cases[] = {
      // At the pole the factor is 1.
      {true, false, M_PI / 2, 0.4, 53.48, {Format("King Update : %1.10f", 53.48)}},
      {true, false, 0.3, 1.2, king, {Format("King Update : %1.10f", king)}},
      // PEC with every period 0: no correction, only the King-corrected rate.
      {true,
       true,
       0.3,
       1.2,
       king,
       {Format("King Update : %1.10f", king), "PEC update start", "Periode=0", "Periode=0",
        "Periode=0", "Periode=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    // Each case runs on a fresh controller so that its order list and log hold only this update.
    // The settings are copied from the fixture and the two flags are set per case.
    test::ScriptedController fresh;
    DriverState& s = *fresh.state;
    s.settings = settings;
    s.settings.SpeedIntZELT = state.settings.SpeedIntZELT;
    s.settings.King_Activated = c.king;
    s.settings.PEC_Activated = c.pec;
    s.trackingRate.Set(53.48);
    const double position =
        UpdateTrackingRate({s.log, s.settings, s.trackingRate, s.pec, s.console, s.axes},
                           c.declination, c.hourAngle, 1000);
    // On a fresh state the returned worm position is 0, and the update sends exactly one rate
    // order.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(fresh.Orders(true), Strings{"0 R"});
    EXPECT_DOUBLE_EQ(s.console.values.Get().computedRate, c.expectedRate);
    Strings lines;
    for (const std::string& line : fresh.LogTexts())
      if (line.rfind("(RetrieveDataAlphaDelta_Internal) ", 0) == 0)
        lines.push_back(line.substr(34));
    Strings expected = c.lines;
    // Every update ends with a PEC Update line holding 80000000 divided by the rate; for 53.48
    // that is about 1495886.3.
    expected.push_back(Format("PEC Update : %1.10f", 80000000.0 / c.expectedRate));
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(RateOrders, TrackingUpdateUsesThePecTablesAndReportsTheWormPosition) {
  state.settings.PEC_Activated = true;
  const double periods[] = {480};
  const double phases[] = {10};
  const double amplitudes[] = {0.5};
  state.rates.StartPec(periods, phases, amplitudes);
  // 6400 steps are a quarter of a 25600-step worm, so the position on the 480 period is 120.
  state.pec.With([](PecState& p) { p.PecIndex = 6400; });  // a quarter of the worm
  const double position = UpdateTrackingRate(
      {state.log, state.settings, state.trackingRate, state.pec, state.console, state.axes}, 0, 0,
      1000);
  EXPECT_DOUBLE_EQ(position, 120);
  // The sine's argument adds the phase 10 to that position, then 15.041. The term is scaled by 2π
  // × amplitude / period, here 2π × 0.5 / 480.
  const double term = 2 * M_PI * 0.5 / 480 * std::sin(2 * M_PI / 480 * (130 + 15.041));
  EXPECT_DOUBLE_EQ(state.console.values.Get().computedRate, 53.48 * (1 - term));

  // A corrected rate without a timer value: nothing logged, stored or sent.
  state.trackingRate.Set(0);
  // A tracking rate of 0 leaves the corrected rate without a timer value. The line count is taken
  // first so the failing call can be shown to log nothing.
  const size_t lines = UpdateLines().size();
  EXPECT_EQ(ErrorOf([&] {
              UpdateTrackingRate({state.log, state.settings, state.trackingRate, state.pec,
                                  state.console, state.axes},
                                 0, 0, 1000);
            }),
            kRangeErrorText);
  EXPECT_EQ(UpdateLines().size(), lines);
  // Only the order from the first update is there; the failing update sent none.
  EXPECT_EQ(driver.Orders(true), Strings{"0 R"});
}

}  // namespace
}  // namespace zelt::motion
