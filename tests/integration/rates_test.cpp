// Rates, King, the PEC file and the backlash take-up against the simulator: the counter speed
// each rate order gives, the orders the periodic rate update and the backlash timer send, and
// the PEC table's way through the controller's memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "config/pec_file.h"
#include "host/driver_state.h"
#include "link/commands.h"
#include "link/orders.h"
#include "motion/king.h"
#include "motion/tracking_rate_update.h"
#include "platform/main_thread.h"
#include "support/sim_driver.h"

namespace zelt::motion {
namespace {

using test::SimDriver;

std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    char part[4];
    std::snprintf(part, sizeof part, "%02X", b);
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// A counter of one axis and the simulator's time of its least significant byte's read.
struct Sample {
  int64_t us = 0;
  int32_t counter = 0;
};

size_t CounterReads(const SimDriver& sim, int axis) {
  size_t n = 0;
  for (const SimDriver::Order& o : sim.AllOrders())
    n += o.axis == axis && o.name == "CounterByteQuery";
  return n;
}

// Two reads in a row that agree (no carry between the byte reads); the time is the simulator's
// receive time of the last byte's question, so the host's scheduling does not enter the rate.
Sample ReadCounter(SimDriver& sim, int axis) {
  DriverState& state = sim.state();
  for (;;) {
    const size_t readsBefore = CounterReads(sim, axis);
    int32_t a[2], d[2];
    link::ReadAlphaDeltaEncoder(state.link.exchange(), state.link.Handle(), a[0], d[0]);
    link::ReadAlphaDeltaEncoder(state.link.exchange(), state.link.Handle(), a[1], d[1]);
    const int32_t* c = axis == 0 ? a : d;
    if (std::abs(c[1] - c[0]) > 100) continue;
    // The simulator's log may lag its replies: wait for the eight byte reads (four per counter
    // read) so that the time taken is the last one's.
    EXPECT_TRUE(sim.WaitForActions(
        [&](const SimDriver::Orders&) { return CounterReads(sim, axis) >= readsBefore + 8; }));
    int64_t us = 0;
    for (const SimDriver::Order& o : sim.AllOrders())
      if (o.axis == axis && o.name == "CounterByteQuery") us = o.us;
    return {us, c[1]};
  }
}

// Counter steps per second over about `seconds` of the simulator's time.
double CounterRate(SimDriver& sim, int axis, double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the ramp to the new rate
  const Sample first = ReadCounter(sim, axis);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Sample last = ReadCounter(sim, axis);
  return (last.counter - first.counter) / ((last.us - first.us) / 1e6);
}

class RatesSim : public ::testing::Test {
 protected:
  RatesSim() {
    // Twenty sidereal rates as "sidereal": counts large enough for a 0.1 % measure in seconds.
    SpeedRecord& s = state.settings.SpeedIntZELT;
    s.V_Sideral_AD = s.V_Guidage_AD = 20 * SimDriver::kSiderealRate;
    state.trackingRate.Set(s.V_Sideral_AD);
  }

  SimDriver sim;
  DriverState& state = sim.state();
};

TEST_F(RatesSim, SolarLunarAndFreeRatesTurnTheCounterAtTheRateAsked) {
  const double sidereal = state.settings.SpeedIntZELT.V_Sideral_AD;
  struct Case {
    const char* name;
    std::function<void()> order;
    int axis;
    double rate;  // microsteps per second the motor should turn, + the tracking way
  };
  const double freeAlpha = 4608000 * (15.041068619585432842 + 5 * 57.295779513082322865) / 1296000;
  const Case cases[] = {
      {"solar", [&] { state.rates.StartSolar(); }, 0,
       std::nearbyint(sidereal * 0.99726222222222222)},
      {"lunar", [&] { state.rates.StartMoon(); }, 0, std::nearbyint(sidereal * 0.9662)},
      {"free Alpha", [&] { state.rates.SetFreeRates(-5, 0); }, 0, freeAlpha},
      {"free Delta", [&] { state.rates.SetFreeRates(0, 5); }, 1,
       4608000 * 5 / 22619.467105846511318},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.order();
    // Direction bytes 0: the counter counts against the motor.
    const double measured = -CounterRate(sim, c.axis, 3.0);
    EXPECT_NEAR(measured / c.rate, 1.0, 0.001) << measured << " for " << c.rate;
  }
  EXPECT_EQ(state.trackingRate.Get(), std::nearbyint(sidereal * 0.9662));
  EXPECT_EQ(state.settings.SpeedIntZELT.V_Guidage_AD, sidereal);  // the configured one
}

// Whatever the Delta direction flag (the controller's byte 21 and the driver's DIR_DEC agree), a
// positive free Delta rate makes the declination the driver computes grow (tube east).
TEST_F(RatesSim, FreeDeltaRateGoesNorthWithEitherDirectionFlag) {
  for (const bool inverse : {false, true}) {
    SCOPED_TRACE(inverse);
    state.settings.SpeedIntZELT.DIR_DEC = inverse;
    ASSERT_TRUE(state.link.Send(link::framed::MemoryByteWrite(21, inverse ? 1 : 0), 1));
    state.rates.SetFreeRates(0, 5);
    const double counterRate = CounterRate(sim, 1, 0.5);
    // The declination grows with the counter when DIR_DEC is set, against it otherwise.
    EXPECT_GT(inverse ? counterRate : -counterRate, 500);
    state.rates.ReturnToSidereal(kReturnToSideralPlace);
  }
}

TEST_F(RatesSim, KingAtALowTargetSendsTheRateMultipliedByTheFactor) {
  state.settings.King_Activated = true;
  state.settings.Latitude = 0.8;
  const double declination = -0.5, hourAngle = 0.3;  // about 16 degrees up
  UpdateTrackingRate(
      {state.log, state.settings, state.trackingRate, state.pec, state.console, state.axes},
      declination, hourAngle, 1000);
  const double factor = KingFactor(0.8, declination, hourAngle);
  EXPECT_LT(factor, 0.9995);  // a change the rate order shows
  const double expected = state.trackingRate.Get() * factor;
  ASSERT_TRUE(sim.WaitForActions([](const SimDriver::Orders& o) { return !o.empty(); }));
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].name, "SetRate");
  EXPECT_EQ(orders[0].arguments, Hex(link::EncodeRate(expected)));
  EXPECT_DOUBLE_EQ(state.console.values.Get().computedRate, expected);
}

TEST_F(RatesSim, PecFileRoundTripThroughTheControllersMemory) {
  config::PecMemory table{};
  for (size_t k = 0; k < table.size(); ++k) table[k] = static_cast<uint8_t>(k * 37 + 11);
  const std::string loaded = sim.folder() + "/load.ini";
  config::WritePecFile(loaded, table);
  ASSERT_TRUE(state.consoleControl.LoadPecFile(loaded));

  // The controller's own memory holds the table, byte by byte.
  for (const int address : {49, 50, 147, 247, 248}) {
    std::string reply;
    ASSERT_TRUE(
        state.link.Send(link::framed::MemoryByteQuery(static_cast<uint8_t>(address)), 0, reply));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(reply[0]), table[static_cast<size_t>(address - 49)]) << address;
  }
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_GE(orders.size(), 100u);
  EXPECT_EQ(orders[0].arguments.substr(0, 2), "31");   // address 49
  EXPECT_EQ(orders[99].arguments.substr(0, 2), "F7");  // address 247

  const std::string saved = sim.folder() + "/save.ini";
  ASSERT_TRUE(state.consoleControl.SavePecFile(saved));
  EXPECT_EQ(config::ReadPecFile(config::IniFile(saved)), table);
}

TEST_F(RatesSim, BacklashOvershootThenTakeUpAfterTheAxesStopAndThePause) {
  BacklashSettings& b = state.settings.backlash;
  b.Backlash_Activated = true;
  b.Backlash = 20;
  b.Backlash_Pause = 1000;
  b.stepsAlpha = b.stepsDelta = BacklashStepCounts(4608000, 4608000, 20).alpha;
  const BacklashResult r = state.backlash.Apply(-10000, 0, {});
  state.axes.MoveAxes(r.alphaSteps, r.deltaSteps);
  state.backlash.Start(state.axes.Decide());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (state.backlashTimer.Running() && std::chrono::steady_clock::now() < deadline) {
    state.mainThread.PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(state.backlashTimer.Running());
  const SimDriver::Orders orders = sim.Actions();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].name, "MoveSteps");
  EXPECT_EQ(orders[0].arguments, Hex(link::EncodeStepCount(-14267)));
  EXPECT_EQ(orders[1].name, "MoveSteps");
  EXPECT_EQ(orders[1].arguments, Hex(link::EncodeStepCount(4267)));
  // The take-up waited for the move to end (about 0.3 s) and the one-second pause after it.
  EXPECT_GE(orders[1].us - orders[0].us, 1'000'000);
}

}  // namespace
}  // namespace zelt::motion
