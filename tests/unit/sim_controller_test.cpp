#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/orders.h"
#include "sim/controller_model.h"
#include "sim/parameter_memory.h"
#include "support/sim_wire.h"

namespace zelt::sim {
namespace {

using test::SimWire;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000000;
constexpr uint8_t kAck = link::kAcknowledge;
constexpr uint8_t kNak = link::kRefused;

void PowerUpCounters(ControllerModel& model, int32_t alpha, int32_t delta, bool parked = false) {
  SavedState state;
  state.memory = {DefaultMemory(), DefaultMemory()};
  state.counters = {alpha, delta};
  state.parked = parked;
  model.Restore(state, 0);
}

Bytes CounterBytes(SimWire& wire, int axis, int64_t nowUs) {
  Bytes bytes;
  for (uint8_t n = 0; n < 4; ++n) {
    const Bytes reply = wire.Raw(axis, link::CounterByteQuery + n, nowUs);
    EXPECT_EQ(reply.size(), 1u);
    bytes.insert(bytes.end(), reply.begin(), reply.end());
  }
  return bytes;
}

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
  const Case cases[] = {{-2, {0xFE, 0xFF, 0xFF, 0xFF}},
                        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
                        {INT32_MIN, {0x00, 0x00, 0x00, 0x80}}};
  for (const Case& c : cases) {
    SimWire wire;
    PowerUpCounters(wire.model(), 0, c.counter, true);
    EXPECT_EQ(CounterBytes(wire, 1, kSecond), c.bytes) << c.counter;
    EXPECT_EQ(CounterBytes(wire, 0, kSecond), (Bytes{0, 0, 0, 0})) << "parked: not tracking";
  }
}

TEST(SimController, StatusIdleThenMovingThenIdleAfterMoveSteps) {
  SimWire wire;
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 0), Bytes{1});
  EXPECT_EQ(wire.Raw(0, link::StatusQuery, 0), Bytes{1}) << "tracking counts as idle";
  const auto count = link::EncodeStepCount(-300);
  EXPECT_EQ(wire.Framed(1, {link::MoveSteps, count[0], count[1], count[2], count[3]}, kMs),
            Bytes{kAck});
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 2 * kMs), Bytes{0});
  const int64_t end = IdleAfter(wire, 1, 2 * kMs);
  EXPECT_EQ(CounterBytes(wire, 1, end), (Bytes{0xD4, 0xFE, 0xFF, 0xFF}));  // -300
}

TEST(SimController, ManualMoveRunsUntilStopOrder) {
  SimWire wire;
  EXPECT_EQ(wire.Framed(1, {link::ManualMoveX}, 0), Bytes{kAck});
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 10 * kSecond), Bytes{0});
  const Bytes stop = wire.Raw(1, link::StopOrder, 10 * kSecond);
  EXPECT_EQ(stop.size(), 1u);
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, 10 * kSecond + kMs), Bytes{0}) << "decelerating";
  const int64_t end = IdleAfter(wire, 1, 10 * kSecond);
  EXPECT_EQ(CounterBytes(wire, 1, end), CounterBytes(wire, 1, end + 5 * kSecond)) << "stopped";
  EXPECT_GT(wire.model().Axis(1).Counter(end), 0) << "X is the + sense";
}

TEST(SimController, CorrectionMoveEndsWithNominalRate) {
  SimWire wire;
  EXPECT_EQ(wire.Framed(0, {link::ManualMoveD}, 0), Bytes{kAck});
  EXPECT_EQ(wire.Raw(0, link::StatusQuery, 100 * kMs), Bytes{0});
  EXPECT_EQ(wire.Framed(0, {link::NominalRate}, 200 * kMs), Bytes{kAck});
  EXPECT_EQ(wire.Raw(0, link::StatusQuery, 210 * kMs), Bytes{1});
  EXPECT_DOUBLE_EQ(wire.model().Axis(0).Velocity(300 * kMs),
                   RateOfTimer(ReadLong(DefaultMemory(), address::kGuideRate)));
}

TEST(SimController, StopTrackingSetsTheParkedByteAndStartTrackingClearsIt) {
  SimWire wire;
  const auto parkedByte = [&](int64_t t) {
    const Bytes reply = wire.Framed(0, {link::TrackingStateQuery}, t);
    EXPECT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[0], kAck);
    return reply.size() == 12 ? reply[11] : -1;
  };
  EXPECT_EQ(parkedByte(0), 0);
  EXPECT_EQ(wire.Framed(0, {link::StopTracking}, kSecond), Bytes{kAck});
  EXPECT_EQ(parkedByte(2 * kSecond), 1);
  EXPECT_TRUE(wire.model().TakeChanged()) << "the parked flag is saved";
  EXPECT_EQ(wire.Framed(0, {link::StartTracking}, 3 * kSecond), Bytes{kAck});
  EXPECT_EQ(parkedByte(4 * kSecond), 0);
}

TEST(SimController, TrackingStateReportsRateAndWormPhase) {
  struct Case {
    int32_t counter;
    uint32_t phase;
  };
  const Case cases[] = {{3 * 25600 + 300, 300}, {-1, 25599}, {25600 * 50, 0}, {-25600 + 257, 257}};
  const uint32_t guideTimer = ReadLong(DefaultMemory(), address::kGuideRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    SimWire wire;
    PowerUpCounters(wire.model(), c.counter, 0);
    const Bytes r = wire.Framed(0, {link::TrackingStateQuery}, 0);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[0], kAck);
    EXPECT_EQ(uint32_t{r[1]} << 16 | r[2] << 8 | r[3], guideTimer);
    EXPECT_EQ(r[4], 0) << "a whole timer value has no fraction";
    EXPECT_EQ(r[5], c.phase / 256);
    EXPECT_EQ(uint32_t{r[6]} << 8 | r[7], c.phase);
    EXPECT_EQ((uint32_t{r[8]} << 8 | r[9]) * 2, (c.phase / 256 + 1) * 256 % 25600);
    EXPECT_EQ(r[10], 0) << "PEC off";
    EXPECT_EQ(r[11], 0);
  }
  SimWire stopped;
  stopped.Framed(0, {link::StopTracking}, 0);
  const Bytes r = stopped.Framed(0, {link::TrackingStateQuery}, kSecond);
  EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 5), (Bytes{0, 0, 0, 0})) << "at rest";
}

TEST(SimController, MemoryLongWriteThenParameterBlockIsLeastSignificantFirst) {
  SimWire wire;
  EXPECT_EQ(wire.Framed(1, {link::MemoryLongWrite, 4, 0x00, 0x0E, 0xFF, 0x80}, 0), Bytes{kAck});
  EXPECT_EQ(wire.Framed(1, {link::MemoryByteWrite, 42, 1, 0x55}, 0), Bytes{kAck});
  const Bytes block = wire.Framed(1, {link::ParameterBlockQuery}, 0);
  ASSERT_EQ(block.size(), 49u);
  EXPECT_EQ(block[0], kAck);
  EXPECT_EQ(Bytes(block.begin() + 5, block.begin() + 9), (Bytes{0x80, 0xFF, 0x0E, 0x00}));
  EXPECT_EQ(block[43], 1);
  EXPECT_EQ(block[44], DefaultMemory()[43]) << "outside the table the third argument is unused";
  const Memory defaults = DefaultMemory();
  EXPECT_EQ(Bytes(block.begin() + 1, block.begin() + 5),
            Bytes(defaults.begin(), defaults.begin() + 4))
      << "the other axis values are untouched";
  EXPECT_TRUE(wire.model().TakeChanged());
  EXPECT_FALSE(wire.model().TakeChanged());

  SimWire other;
  EXPECT_EQ(other.Framed(0, {link::MemoryLongWrite, 253, 1, 2, 3, 4}, 0), Bytes{kNak})
      << "does not fit the memory";
}

TEST(SimController, TableWordsTravelAsOneByteWrite) {
  SimWire wire;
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

TEST(SimController, PecRecordWaitsForThePhaseZeroThenRecordsOneWormTurn) {
  SimWire wire;
  for (uint8_t addr = 49; addr < 249; addr += 2)
    wire.Framed(0, {link::MemoryByteWrite, addr, 0x11, 0x22}, 0);
  // At 25600 steps per second a worm turn lasts one second.
  const auto rate = link::EncodeRate(25600.0);
  wire.Framed(0, {link::SetRate, rate[0], rate[1], rate[2], rate[3], rate[4]}, 0);
  const int64_t t0 = IdleAfter(wire, 0, 0);
  const int64_t toZero = 25600 - wire.model().Axis(0).Position(t0) % 25600;
  const auto after = [&](int64_t steps) { return t0 + steps * kSecond / 25600; };
  EXPECT_EQ(wire.Framed(0, {link::PecRecord}, t0), Bytes{kAck});
  const auto status = [&](int64_t t) { return wire.Framed(0, {link::TrackingStateQuery}, t)[10]; };
  EXPECT_EQ(status(after(toZero - 50)), uint8_t(PecStatus::Armed));
  EXPECT_EQ(status(after(toZero + 50)), uint8_t(PecStatus::Recording));
  EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, 50}, after(toZero + 50)), (Bytes{kAck, 0x22}));
  EXPECT_EQ(status(after(toZero + 25600 - 50)), uint8_t(PecStatus::Recording));
  const int64_t done = after(toZero + 25600 + 50);
  EXPECT_EQ(status(done), uint8_t(PecStatus::Off));
  EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, 50}, done), (Bytes{kAck, 0}))
      << "the recorded table replaces the old one";
  wire.Framed(0, {link::MemoryByteWrite, address::kPecSwitch, 1}, done);
  EXPECT_EQ(status(done), uint8_t(PecStatus::On));
}

TEST(SimController, PecEraseClearsTheTableAndCancelsARecording) {
  SimWire wire;
  wire.Framed(0, {link::MemoryByteWrite, 99, 0x40, 0x41}, 0);
  wire.Framed(0, {link::PecRecord}, 0);
  EXPECT_EQ(wire.Framed(0, {link::PecErase}, kMs), Bytes{kAck});
  const Bytes state = wire.Framed(0, {link::TrackingStateQuery}, 2 * kMs);
  EXPECT_EQ(state[10], uint8_t(PecStatus::Off));
  EXPECT_EQ(wire.Framed(0, {link::MemoryByteQuery, 100}, 2 * kMs), (Bytes{kAck, 0}));
}

TEST(SimController, AlphaOnlyOrdersAreRefusedByDelta) {
  for (uint8_t order : {link::TrackingStateQuery, link::StartTracking, link::StopTracking,
                        link::PecErase, link::PecRecord}) {
    SimWire wire;
    EXPECT_EQ(wire.Framed(1, {order}, 0), Bytes{kNak}) << order;
    EXPECT_EQ(wire.Framed(0, {order}, 0).front(), kAck) << order;
  }
}

TEST(SimController, SetRateDirectionAndStop) {
  SimWire wire;
  const auto minus = link::EncodeRate(-1000.0);
  wire.Framed(1, {link::SetRate, minus[0], minus[1], minus[2], minus[3], minus[4]}, 0);
  EXPECT_DOUBLE_EQ(wire.model().Axis(1).Velocity(kSecond), -1000.0);
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, kSecond), Bytes{1}) << "a steady rate is idle";
  wire.Framed(1, {link::SetRate, 0, 0, 0, 0, 0}, kSecond);
  EXPECT_DOUBLE_EQ(wire.model().Axis(1).Velocity(2 * kSecond), 0.0);
}

TEST(SimController, VersionTextIsRightAlignedInFourteenBytes) {
  SimWire wire;
  const Bytes reply = wire.Framed(0, {link::VersionQuery}, 0);
  EXPECT_EQ(std::string(reply.begin() + 1, reply.end()), "ZELT32 V1.2.10");
  EXPECT_EQ(reply[0], kAck);
  const struct {
    const char* text;
    const char* field;
  } cases[] = {{"V1.1.9", "        V1.1.9"},
               {"A much longer text V2.3.4", "er text V2.3.4"},
               {"", "              "}};
  for (const auto& c : cases) EXPECT_EQ(VersionField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace zelt::sim
