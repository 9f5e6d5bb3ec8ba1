/*
 * Tests the simulated two-axis controller through SimWire, which delivers raw one-byte queries or
 * framed orders to axis 0 (Alpha) or axis 1 (Delta) at a given simulated time in microseconds and
 * returns the reply bytes. Helpers give the counters start values through Restore, read a 32-bit
 * counter with four byte queries, and poll the status until an axis is idle. Each test builds its
 * own SimWire, so no model state carries over between tests. The cases cover counter encoding,
 * moves, tracking and parking, parameter memory and its table words, PEC recording, held rates and
 * the version text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "link/orders.h"
#include "sim/controller_model.h"
#include "sim/parameter_memory.h"
#include "support/sim_wire.h"

namespace zelt::sim {
namespace {

using test::SimWire;
using Bytes = std::vector<uint8_t>;

// Simulated times are in microseconds, so one millisecond is 1000 units.
constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000000;
// First reply byte of a framed order that was taken (kAck) or refused (kNak).
constexpr uint8_t kAck = link::kAcknowledge;
constexpr uint8_t kNak = link::kRefused;

// Starts the model as if just powered up: both axes get the default memory, the given counters and
// the parked flag, restored at time 0. With parked left false, Alpha tracks from time 0.
void PowerUpCounters(ControllerModel& model, int32_t alpha, int32_t delta, bool parked = false) {
  SavedState state;
  state.memory = {DefaultMemory(), DefaultMemory()};
  state.counters = {alpha, delta};
  state.parked = parked;
  model.Restore(state, 0);
}

// Each CounterByteQuery+n must answer exactly one byte, and the bytes are appended in query order,
// so element 0 holds the reply to the first query.
Bytes CounterBytes(SimWire& wire, int axis, int64_t nowUs) {
  Bytes bytes;
  for (uint8_t n = 0; n < 4; ++n) {
    const Bytes reply = wire.Raw(axis, link::CounterByteQuery + n, nowUs);
    EXPECT_EQ(reply.size(), 1u);
    bytes.insert(bytes.end(), reply.begin(), reply.end());
  }
  return bytes;
}

// Polls every 10 ms from fromUs and returns the first polled time at which the status reply is {1}
// (idle). The loop has no limit, so it only returns for an axis that does come to rest.
int64_t IdleAfter(SimWire& wire, int axis, int64_t fromUs) {
  int64_t t = fromUs;
  while (wire.Raw(axis, link::StatusQuery, t) != Bytes{1}) t += 10 * kMs;
  return t;
}

TEST(SimController, CounterBytesLeastSignificantFirst) {
  struct Case {
    int32_t counter;
    Bytes bytes;
  };
  // -2 is 0xFFFFFFFE in two's complement, so least significant first it reads FE FF FF FF;
  // INT32_MIN is 0x80000000, so only the last byte is nonzero.
  const Case cases[] = {{-2, {0xFE, 0xFF, 0xFF, 0xFF}},
                        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
                        {INT32_MIN, {0x00, 0x00, 0x00, 0x80}}};
  for (const Case& c : cases) {
    SimWire wire;
    // Alpha is parked so that its counter stays at 0 and can be checked next to Delta's.
    PowerUpCounters(wire.model(), 0, c.counter, true);
    EXPECT_EQ(CounterBytes(wire, 1, kSecond), c.bytes) << c.counter;
    EXPECT_EQ(CounterBytes(wire, 0, kSecond), (Bytes{0, 0, 0, 0})) << "parked: not tracking";
  }
}

TEST(SimController, StatusIdleThenMovingThenIdleAfterMoveSteps) {
  SimWire wire;
  // Status 1 means idle and 0 means moving; both axes are idle at power-up.
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 0), Bytes{1});
  EXPECT_EQ(wire.Raw(0, link::StatusQuery, 0), Bytes{1}) << "tracking counts as idle";
  // EncodeStepCount yields the four argument bytes of MoveSteps.
  const auto count = link::EncodeStepCount(-300);
  EXPECT_EQ(wire.Framed(1, {link::MoveSteps, count[0], count[1], count[2], count[3]}, kMs),
            Bytes{kAck});
  // One millisecond after the order is taken the axis already reports moving.
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 2 * kMs), Bytes{0});
  const int64_t end = IdleAfter(wire, 1, 2 * kMs);
  // With the default direction byte the counter runs against the shaft, so a -300 step move leaves
  // it at +300, which is 0x12C: bytes 2C 01 00 00.
  EXPECT_EQ(CounterBytes(wire, 1, end), (Bytes{0x2C, 0x01, 0x00, 0x00}))
      << "300: the counter counts against the move unless the direction byte is 1";
}

TEST(SimController, ManualMoveRunsUntilStopOrder) {
  SimWire wire;
  EXPECT_EQ(wire.Framed(1, {link::ManualMoveX}, 0), Bytes{kAck});
  // After ten seconds the manual move is still running, so it has no time limit of its own.
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 10 * kSecond), Bytes{0});
  // Only the length of the stop reply is checked, not its value.
  const Bytes stop = wire.Raw(1, link::StopOrder, 10 * kSecond);
  EXPECT_EQ(stop.size(), 1u);
  // Right after the stop the axis is still ramping down, so it still reports moving.
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 10 * kSecond + kMs), Bytes{0}) << "decelerating";
  const int64_t end = IdleAfter(wire, 1, 10 * kSecond);
  // Equal counters five seconds apart show that the axis has come to rest.
  EXPECT_EQ(CounterBytes(wire, 1, end), CounterBytes(wire, 1, end + 5 * kSecond)) << "stopped";
  EXPECT_GT(wire.model().Axis(1).Shaft(end), 0) << "X is the + sense";
  // With the default direction byte the counter is the negated shaft position.
  EXPECT_EQ(wire.model().Axis(1).Counter(end), -wire.model().Axis(1).Shaft(end));
}

TEST(SimController, StopTrackingSetsTheParkedByteAndStartTrackingClearsIt) {
  SimWire wire;
  // Returns byte 11 of the 12-byte tracking-state reply. A reply of the wrong length gives -1
  // instead of being indexed, so the test fails without reading out of range.
  const auto parkedByte = [&](int64_t t) {
    const Bytes reply = wire.Framed(0, {link::TrackingStateQuery}, t);
    EXPECT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[0], kAck);
    return reply.size() == 12 ? reply[11] : -1;
  };
  EXPECT_EQ(parkedByte(0), 0);
  EXPECT_EQ(wire.Framed(0, {link::StopTracking}, kSecond), Bytes{kAck});
  EXPECT_EQ(parkedByte(2 * kSecond), 1);
  // TakeChanged reports that saved state has changed since it was last taken; the later test shows
  // it clears on reading.
  EXPECT_TRUE(wire.model().TakeChanged()) << "the parked flag is saved";
  EXPECT_EQ(wire.Framed(0, {link::StartTracking}, 3 * kSecond), Bytes{kAck});
  EXPECT_EQ(parkedByte(4 * kSecond), 0);
}

TEST(SimController, TrackingStateReportsRateAndWormPhase) {
  // Tracking runs the counter down (direction byte 0), so the next entry starts below.
  struct Case {
    int32_t counter;
    uint32_t phase;
    uint32_t next;
  };
  // Phase is the counter modulo 25600, kept non-negative: 3*25600+300 gives 300 and -1 gives
  // 25599. Next is the largest multiple of 256 below the phase, wrapping past 0: 300 gives 256,
  // 25599 gives 99*256 = 25344, and 0 wraps to 25344.
  const Case cases[] = {{3 * 25600 + 300, 300, 256},
                        {-1, 25599, 25344},
                        {25600 * 50, 0, 25344},
                        {-25600 + 257, 257, 256}};
  // The expected speed is the guide timer stored as a long in the default memory.
  const uint32_t guideTimer = ReadLong(DefaultMemory(), address::kGuideRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    SimWire wire;
    PowerUpCounters(wire.model(), c.counter, 0);
    const Bytes r = wire.Framed(0, {link::TrackingStateQuery}, 0);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[0], kAck);
    // Bytes 1 to 3 hold the timer as a 24-bit value, most significant byte first.
    EXPECT_EQ(uint32_t{r[1]} << 16 | r[2] << 8 | r[3], guideTimer);
    EXPECT_EQ(r[4], 0) << "a whole timer value has no fraction";
    // Byte 5 is the phase's table index, for example 300/256 = 1.
    EXPECT_EQ(r[5], c.phase / 256);
    EXPECT_EQ(uint32_t{r[6]} << 8 | r[7], c.phase);
    // Bytes 8 and 9 carry the next entry halved, so the test doubles them before comparing.
    EXPECT_EQ((uint32_t{r[8]} << 8 | r[9]) * 2, c.next);
    EXPECT_EQ(r[10], 0) << "PEC off";
    // Byte 11 is the parked flag, 0 here because the counters were restored unparked.
    EXPECT_EQ(r[11], 0);
  }
  SimWire stopped;
  stopped.Framed(0, {link::StopTracking}, 0);
  const Bytes r = stopped.Framed(0, {link::TrackingStateQuery}, kSecond);
  // Once tracking is stopped, the speed bytes 1 to 4 all read 0.
  EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 5), (Bytes{0, 0, 0, 0})) << "at rest";
}

TEST(SimController, MemoryLongWriteThenParameterBlockIsLeastSignificantFirst) {
  SimWire wire;
  // Block byte 0 is the acknowledge and memory address a sits at block byte a+1. So the long
  // written at address 4 shows at bytes 5 to 8, with the order's value bytes in reverse order: 00
  // 0E FF 80 reads back as 80 FF 0E 00.
  EXPECT_EQ(wire.Framed(1, {link::MemoryLongWrite, 4, 0x00, 0x0E, 0xFF, 0x80}, 0), Bytes{kAck});
  // Address 42 lies outside the table, so only the first value byte is stored and address 43 keeps
  // its default.
  EXPECT_EQ(wire.Framed(1, {link::MemoryByteWrite, 42, 1, 0x55}, 0), Bytes{kAck});
  const Bytes block = wire.Framed(1, {link::ParameterBlockQuery}, 0);
  // 49 bytes: the acknowledge plus memory addresses 0 to 47.
  ASSERT_EQ(block.size(), 49u);
  EXPECT_EQ(block[0], kAck);
  EXPECT_EQ(Bytes(block.begin() + 5, block.begin() + 9), (Bytes{0x80, 0xFF, 0x0E, 0x00}));
  EXPECT_EQ(block[43], 1);
  EXPECT_EQ(block[44], DefaultMemory()[43]) << "outside the table the third argument is unused";
  const Memory defaults = DefaultMemory();
  EXPECT_EQ(Bytes(block.begin() + 1, block.begin() + 5),
            Bytes(defaults.begin(), defaults.begin() + 4))
      << "the other axis values are untouched";
  // The first TakeChanged reports the writes and clears the flag, so the second one is false.
  EXPECT_TRUE(wire.model().TakeChanged());
  EXPECT_FALSE(wire.model().TakeChanged());

  SimWire other;
  // A long written at address 253 would need addresses 253 to 256, and the order is refused.
  EXPECT_EQ(other.Framed(0, {link::MemoryLongWrite, 253, 1, 2, 3, 4}, 0), Bytes{kNak})
      << "does not fit the memory";
}

TEST(SimController, TableWordsTravelAsOneByteWrite) {
  SimWire wire;
  // Inside the table, a write with two value bytes stores a word: the first byte goes to the
  // address and the second to the next one. The trailing 0 does not show in any of the reads.
  EXPECT_EQ(wire.Framed(0, {link::MemoryByteWrite, 49, 0x34, 0x92, 0}, 0), Bytes{kAck});
  EXPECT_EQ(wire.Framed(0, {link::MemoryByteWrite, 247, 0xFF, 0x7F, 0}, 0), Bytes{kAck});
  const struct {
    uint8_t addr;
    uint8_t value;
  } reads[] = {{49, 0x34}, {50, 0x92}, {247, 0xFF}, {248, 0x7F}};
  for (const auto& r : reads)
    EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, r.addr}, 0), (Bytes{kAck, r.value}))
        << +r.addr;
}

// The phase passes 0 going down when the counter counts against the shaft, going up otherwise.
TEST(SimController, PecRecordWaitsForThePhaseZeroThenRecordsOneWormTurn) {
  for (const bool inverse : {false, true}) {
    SCOPED_TRACE(inverse);
    SimWire wire;
    wire.Framed(0, {link::MemoryByteWrite, address::kDirection, uint8_t(inverse)}, 0);
    // Fills every table word from 49 to 247 with 0x11 0x22, so the later reads can tell the old
    // table from a recorded one.
    for (uint8_t addr = 49; addr < 249; addr += 2)
      wire.Framed(0, {link::MemoryByteWrite, addr, 0x11, 0x22}, 0);
    // At 25600 steps per second a worm turn lasts one second.
    const auto rate = link::EncodeRate(25600.0);
    wire.Framed(0, {link::SetRate, rate[0], rate[1], rate[2], rate[3], rate[4]}, 0);
    // One second after SetRate the axis runs at its steady rate, because the ramp is over.
    const int64_t t0 = kSecond;  // past the ramp
    // The double modulo keeps the phase non-negative: a counter of -100 gives 25500.
    const int64_t phase = (wire.model().Axis(0).CounterSteps(t0) % 25600 + 25600) % 25600;
    // With direction byte 0 the counter runs down, so phase zero is `phase` steps away; with byte
    // 1 it runs up, so it is 25600 - phase steps away.
    const int64_t toZero = inverse ? 25600 - phase : phase;
    // At 25600 steps per second each step lasts 1000000/25600, about 39 µs, and integer division
    // truncates the resulting time.
    const auto after = [&](int64_t steps) { return t0 + steps * kSecond / 25600; };
    EXPECT_EQ(wire.Framed(0, {link::PecRecord}, t0), Bytes{kAck});
    const auto status = [&](int64_t t) {
      // Byte 10 of the tracking-state reply is the PEC status.
      return wire.Framed(0, {link::TrackingStateQuery}, t)[10];
    };
    EXPECT_EQ(status(after(toZero - 50)), uint8_t(PecStatus::Armed));
    EXPECT_EQ(status(after(toZero + 50)), uint8_t(PecStatus::Recording));
    // While recording is under way the old table word is still in memory.
    EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, 50}, after(toZero + 50)), (Bytes{kAck, 0x22}));
    EXPECT_EQ(status(after(toZero + 25600 - 50)), uint8_t(PecStatus::Recording));
    const int64_t done = after(toZero + 25600 + 50);
    EXPECT_EQ(status(done), uint8_t(PecStatus::Off));
    // After a full worm turn at a steady rate the recorded word at 50 reads 0.
    EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, 50}, done), (Bytes{kAck, 0}))
        << "the recorded table replaces the old one";
    // Turning the PEC switch on afterwards makes the status read On.
    wire.Framed(0, {link::MemoryByteWrite, address::kPecSwitch, 1}, done);
    EXPECT_EQ(status(done), uint8_t(PecStatus::On));
  }
}

TEST(SimController, PecEraseClearsTheTableAndCancelsARecording) {
  SimWire wire;
  // Puts 0x41 at address 100, so the erase below has a nonzero byte to clear.
  wire.Framed(0, {link::MemoryByteWrite, 99, 0x40, 0x41}, 0);
  wire.Framed(0, {link::PecRecord}, 0);
  EXPECT_EQ(wire.Framed(0, {link::PecErase}, kMs), Bytes{kAck});
  const Bytes state = wire.Framed(0, {link::TrackingStateQuery}, 2 * kMs);
  EXPECT_EQ(state[10], uint8_t(PecStatus::Off));
  // The erase zeroes the table, so address 100 reads 0 again.
  EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, 100}, 2 * kMs), (Bytes{kAck, 0}));
}

TEST(SimController, AlphaOnlyOrdersAreRefusedByDelta) {
  for (uint8_t order : {link::TrackingStateQuery, link::StartTracking, link::StopTracking,
                        link::PecErase, link::PecRecord}) {
    SimWire wire;
    EXPECT_EQ(wire.Framed(1, {order}, 0), Bytes{kNak}) << order;
    // Only the first byte is checked, because TrackingStateQuery answers with more than the
    // acknowledge.
    EXPECT_EQ(wire.Framed(0, {order}, 0).front(), kAck) << order;
  }
}

TEST(SimController, SetRateDirectionAndStop) {
  SimWire wire;
  const auto minus = link::EncodeRate(-1000.0);
  wire.Framed(1, {link::SetRate, minus[0], minus[1], minus[2], minus[3], minus[4]}, 0);
  // After one second the ramp has ended and the signed rate is held exactly.
  EXPECT_DOUBLE_EQ(wire.model().Axis(1).Velocity(kSecond), -1000.0);
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, kSecond), Bytes{1}) << "a steady rate is idle";
  // All-zero arguments set the rate back to 0.
  wire.Framed(1, {link::SetRate, 0, 0, 0, 0, 0}, kSecond);
  EXPECT_DOUBLE_EQ(wire.model().Axis(1).Velocity(2 * kSecond), 0.0);
}

// The counter's rate over ten seconds, in counter steps per second.
double CounterRate(SimWire& wire, int axis, int64_t fromUs) {
  // Assembles the bytes least significant first into a uint32 and casts to int32, so counts below
  // zero come out negative.
  const auto counter = [&](int64_t t) {
    const Bytes b = CounterBytes(wire, axis, t);
    return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                uint32_t{b[3]} << 24);
  };
  const int32_t first = counter(fromUs);
  // Measures over a ten-second window, so the result is an average rate in steps per second.
  return (counter(fromUs + 10 * kSecond) - first) / 10.0;
}

// Builds a framed SetRate order for Alpha (axis 0) only.
Bytes SetRateOrder(double rate) {
  const link::Arguments a = link::EncodeRate(rate);
  return SimWire::Frame(0, {link::SetRate, a[0], a[1], a[2], a[3], a[4]});
}

// Reads the timer stored as a long at addr in the default memory and converts it to a rate with
// RateOfTimer.
double MemoryRateOf(int addr) {
  return RateOfTimer(ReadLong(DefaultMemory(), addr));
}

// The counter counts against the shaft's sense unless the direction byte is 1; the shaft turns
// in the tracking sense for positive rates, MoveSteps counts, X, G and D.
TEST(SimController, HeldRatesTurnTheCounterInTheSenseOfTheDirectionByte) {
  const double guide = MemoryRateOf(address::kGuideRate);
  const double plus = MemoryRateOf(address::kCorrectionPlusRate);
  const double minus = MemoryRateOf(address::kCorrectionMinusRate);
  struct Case {
    const char* what;
    int axis;
    Bytes payload;  // empty: nothing besides power-up
    double shaftRate;
  };
  // Builds an unframed SetRate payload; each case frames its payload for its own axis below.
  const auto rate = [](double r) {
    const link::Arguments a = link::EncodeRate(r);
    return Bytes{link::SetRate, a[0], a[1], a[2], a[3], a[4]};
  };
  // A timer of 0 means rest even with the sign byte set. D adds the correction plus rate to
  // tracking and Q subtracts the minus rate; on a resting axis Q gives only -minus.
  const Case cases[] = {
      {"Alpha tracking", 0, {}, guide},
      {"Delta at rest", 1, {}, 0.0},
      {"positive rate", 1, rate(1000.0), 1000.0},
      {"negative rate", 0, rate(-2500.0), -2500.0},
      {"timer 0 with the sign byte set", 0, {link::SetRate, 0, 0, 0, 0, 1}, 0.0},
      {"all-zero rate", 0, {link::SetRate, 0, 0, 0, 0, 0}, 0.0},
      {"guiding correction plus on tracking", 0, {link::ManualMoveD}, guide + plus},
      {"guiding correction minus on tracking", 0, {link::ManualMoveQ}, guide - minus},
      {"guiding correction on a resting axis", 1, {link::ManualMoveQ}, -minus},
  };
  for (const bool inverse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", direction byte " << inverse);
      SimWire wire;
      // The direction byte is written first, so every later order for that axis counts in the
      // chosen sense.
      wire.Framed(c.axis, {link::MemoryByteWrite, address::kDirection, uint8_t(inverse)}, 0);
      if (!c.payload.empty()) {
        const link::Frame frame = link::BuildFrame(c.axis, c.payload);
        ASSERT_EQ(wire.Send(Bytes(frame.begin(), frame.end()), kMs), Bytes{kAck});
      }
      EXPECT_EQ(wire.Raw(c.axis, link::StatusQuery, 2 * kMs), Bytes{1}) << "a held rate is idle";
      // The counter rate is the shaft rate when the direction byte is 1 and its negation
      // otherwise: a -2500 rate under byte 0 gives +2500. The tolerance is 0.2 steps per second.
      EXPECT_NEAR(CounterRate(wire, c.axis, kSecond), (inverse ? 1 : -1) * c.shaftRate, 0.2);
    }
  }
}

TEST(SimController, NominalRateEndsACorrectionAndSetRatesGoBackToTheMemoryRate) {
  const double guide = MemoryRateOf(address::kGuideRate);
  SimWire wire;
  wire.Framed(0, {link::ManualMoveD}, 0);
  // NominalRate ends the D correction, so Alpha is back at the guide rate, counted down under
  // direction byte 0.
  EXPECT_EQ(wire.Framed(0, {link::NominalRate}, kSecond), Bytes{kAck});
  EXPECT_NEAR(CounterRate(wire, 0, 2 * kSecond), -guide, 0.2);
  // A rate three times the guide rate, then NominalRate, shows that the memory rate is restored
  // and not the last set rate.
  wire.Send(SetRateOrder(3 * guide), 20 * kSecond);
  wire.Framed(0, {link::NominalRate}, 21 * kSecond);
  EXPECT_NEAR(CounterRate(wire, 0, 22 * kSecond), -guide, 0.2) << "NominalRate: memory rate";
  // The windows are spaced 20 seconds apart so that each ten-second measurement starts after the
  // previous change has settled.
  wire.Framed(0, {link::StopTracking}, 40 * kSecond);
  EXPECT_NEAR(CounterRate(wire, 0, 41 * kSecond), 0.0, 1e-9);
  wire.Framed(0, {link::StartTracking}, 60 * kSecond);
  EXPECT_NEAR(CounterRate(wire, 0, 61 * kSecond), -guide, 0.2);
  wire.Framed(1, {link::ManualMoveD}, 80 * kSecond);
  wire.Framed(1, {link::NominalRate}, 81 * kSecond);
  // Delta has no tracking, so its nominal rate is rest.
  EXPECT_NEAR(CounterRate(wire, 1, 82 * kSecond), 0.0, 1e-9) << "Delta's nominal rate is rest";
}

// The driver's worm phase is the reply's phase, or 25600 minus it when the direction byte is
// not 1; under tracking it must advance with the sky, and the next entry must lie ahead of it.
TEST(SimController, WormPhaseAdvancesWithTrackingForBothDirectionBytes) {
  const double guide = MemoryRateOf(address::kGuideRate);
  for (const bool inverse : {false, true}) {
    SCOPED_TRACE(inverse);
    SimWire wire;
    PowerUpCounters(wire.model(), 1000, 0);
    wire.Framed(0, {link::MemoryByteWrite, address::kDirection, uint8_t(inverse)}, 0);
    // Reads the phase from bytes 6 and 7 and the doubled next entry from bytes 8 and 9, then
    // mirrors both as 25600 minus the value unless the direction byte is 1, so that the driver's
    // phase always grows while tracking.
    const auto driverPhase = [&](int64_t t, int& next) {
      const Bytes r = wire.Framed(0, {link::TrackingStateQuery}, t);
      EXPECT_EQ(r.size(), 12u);
      const int phase = r[6] << 8 | r[7];
      next = (r[8] << 8 | r[9]) * 2;
      if (!inverse) next = 25600 - next;
      return inverse ? phase : 25600 - phase;
    };
    int next = 0;
    int previous = driverPhase(0, next);
    // Samples every seven seconds up to 1200 seconds, so the checks cover many 256-step table
    // entries.
    for (int64_t t = 7 * kSecond; t < 1200 * kSecond; t += 7 * kSecond) {
      const int phase = driverPhase(t, next);
      // The advance is taken modulo 25600, so a wrap still counts forward: a previous phase of
      // 25500 and a phase of 100 give 200.
      const int advance = (phase - previous + 25600) % 25600;
      ASSERT_NEAR(advance, guide * 7, 1.5) << "at " << t / kSecond << " s";
      // The next entry must lie between 1 and 256 steps ahead of the driver's phase, taken modulo
      // 25600.
      const int ahead = (next - phase + 25600) % 25600;
      ASSERT_TRUE(ahead > 0 && ahead <= 256) << phase << " next " << next;
      previous = phase;
    }
  }
}

TEST(SimController, TrackingStateSpeedIsTheTimerInFixedPoint) {
  // The first speed is the guide rate plus the memory rate at address 4 and is reached with
  // ManualMoveD; the other two are set directly on a stopped axis.
  const double speeds[] = {MemoryRateOf(address::kGuideRate) + MemoryRateOf(4), 7.25, 31250.5};
  for (const double speed : speeds) {
    SimWire wire;
    if (speed == speeds[0]) {
      wire.Framed(0, {link::ManualMoveD}, 0);
    } else {
      wire.Framed(0, {link::StopTracking}, 0);
      wire.model().Axis(0).SetRate(speed, 0);
    }
    const Bytes r = wire.Framed(0, {link::TrackingStateQuery}, 5 * kSecond);
    ASSERT_EQ(r.size(), 12u);
    const uint32_t fixedPoint = uint32_t{r[1]} << 16 | r[2] << 8 | r[3];
    // The timer is Round(80000000*256/speed), with its upper bits in bytes 1 to 3 and its low byte
    // in byte 4. For 7.25 this gives 2824827586, which splits into 11034482 in bytes 1 to 3 and
    // 194 in byte 4.
    EXPECT_EQ(fixedPoint * 256 + r[4], Round(80000000.0 * 256 / speed)) << speed;
  }
}

// What the driver and the setup dialog write must be there after the simulator restarts.
TEST(SimController, MemoryAndTheParkedFlagSurviveARestart) {
  SimWire before;
  before.Framed(0, {link::MemoryLongWrite, 0, 0x00, 0x16, 0xE3, 0x60}, 0);
  before.Framed(1, {link::MemoryByteWrite, address::kDirection, 1}, 0);
  before.Framed(0, {link::MemoryByteWrite, address::kPecSwitch, 1}, 0);
  // Each table word gets its own odd address as the first byte and that address XOR 0x7F as the
  // second: address 49 gets 49, and address 50 gets 78.
  for (int addr = 49; addr <= 247; addr += 2)
    before.Framed(0, {link::MemoryByteWrite, uint8_t(addr), uint8_t(addr), uint8_t(addr ^ 0x7F)},
                  0);
  // Single bytes of a table word, written one by one, touch only their own address.
  before.Framed(0, {link::MemoryByteWrite, 50, 0x99}, 0);
  before.Framed(0, {link::MemoryByteWrite, 248, 0x42}, 0);
  before.Framed(0, {link::StopTracking}, kSecond);

  SimWire after;
  // A fresh simulator restored from the other one's snapshot stands for the restart.
  after.model().Restore(before.model().Snapshot(2 * kSecond), 0);
  for (int addr = 47; addr <= 248; ++addr) {
    // Address 47 reads 1 and 48 reads 0. Odd addresses read their own value and even ones their
    // partner's XOR: address 52 reads 51^0x7F = 76.
    uint8_t expected = addr == 47 ? 1 : addr == 48 ? 0 : addr % 2 ? addr : (addr - 1) ^ 0x7F;
    if (addr == 50) expected = 0x99;
    if (addr == 248) expected = 0x42;
    EXPECT_EQ(after.Framed(0, {link::MemoryByteQuery, uint8_t(addr)}, 0), (Bytes{kAck, expected}))
        << addr;
  }
  const Bytes alpha = after.Framed(0, {link::ParameterBlockQuery}, 0);
  ASSERT_EQ(alpha.size(), 49u);
  // The long written at address 0 as 00 16 E3 60 appears least significant first at block bytes 1
  // to 4.
  EXPECT_EQ(Bytes(alpha.begin() + 1, alpha.begin() + 5), (Bytes{0x60, 0xE3, 0x16, 0x00}));
  EXPECT_EQ(alpha[48], 1) << "address 47 is the block's last byte";
  // Delta's block byte 22 is memory address 21, the direction byte written before the restart.
  EXPECT_EQ(after.Framed(1, {link::ParameterBlockQuery}, 0).at(22), 1);
  EXPECT_EQ(after.Framed(0, {link::TrackingStateQuery}, kSecond).at(11), 1) << "parked";
  EXPECT_EQ(CounterBytes(after, 0, kSecond), CounterBytes(after, 0, 9 * kSecond))
      << "a parked mount does not track after the restart";
}

// Turning the direction byte over changes the sense of counting from then on; the count
// itself does not jump.
TEST(SimController, DirectionByteWriteKeepsTheCounterContinuous) {
  const double guide = MemoryRateOf(address::kGuideRate);
  SimWire wire;
  PowerUpCounters(wire.model(), 500000, 0);
  const int64_t t = 100 * kSecond;
  // Reads the counter after 100 seconds of tracking at the guide rate, counting down.
  const Bytes b = CounterBytes(wire, 0, t);
  const int32_t at = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
  // Bytes 18..21 least significant first: 0, 0, the acceleration 2, the direction 1.
  wire.Framed(0, {link::MemoryLongWrite, 18, 0x01, 0x02, 0, 0}, t);
  const Bytes c = CounterBytes(wire, 0, t);
  // The counter read straight after the write equals the one read before it.
  EXPECT_EQ(static_cast<int32_t>(c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24), at);
  EXPECT_NEAR(at, 500000 - guide * 100, 1.0);
  // From then on the counter runs up at the guide rate instead of down.
  EXPECT_NEAR(CounterRate(wire, 0, t), guide, 0.2);
}

TEST(SimController, VersionTextIsRightAlignedInFourteenBytes) {
  SimWire wire;
  const Bytes reply = wire.Framed(0, {link::VersionQuery}, 0);
  // The reply is the acknowledge followed by 14 text bytes.
  EXPECT_EQ(std::string(reply.begin() + 1, reply.end()), "ZELT32 V1.2.10");
  EXPECT_EQ(reply[0], kAck);
  const struct {
    const char* text;
    const char* field;
  } cases[] = {{"V1.1.9", "        V1.1.9"},
               {"A much longer text V2.3.4", "er text V2.3.4"},
               {"", "              "}};
  // Short texts are padded on the left with spaces, longer ones keep their last 14 characters ("er
  // text V2.3.4"), and an empty text gives 14 spaces.
  for (const auto& c : cases) EXPECT_EQ(VersionField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace zelt::sim
