/*
 * Checks the simulated controller's byte protocol through SimWire. Frame(axis, bytes) builds a
 * whole frame. Send(bytes, timeUs) delivers bytes at a time in microseconds and returns the reply,
 * while Framed and Raw are shortcuts for the same thing. Every recognised order lands in
 * exchanges() with its name, arguments and answered flag. FaultOptions turn on one failure at a
 * time: a silent axis, answering only a given attempt, cut or bit-flipped replies, or a stray byte
 * before a move's acknowledge. Each test builds its own wire, so no framing or attempt count
 * carries between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/orders.h"
#include "sim/protocol.h"
#include "support/sim_wire.h"

namespace zelt::sim {
namespace {

using test::SimWire;
using Bytes = std::vector<uint8_t>;

// Every time argument is in microseconds, so this is one millisecond.
constexpr int64_t kMs = 1000;
constexpr uint8_t kAck = link::kAcknowledge;
constexpr uint8_t kNak = link::kRefused;

// Joins byte runs in order, so a stream can carry noise or a broken frame ahead of one good order.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(SimProtocol, NakOnBadChecksumOrUnknownOrder) {
  SimWire wire;
  Bytes bad = SimWire::Frame(0, {link::NominalRate});
  // Flipping one bit of byte 8 makes the frame fail its check, which is logged as BadChecksum
  // rather than as the order it carried.
  bad[8] ^= 0x01;
  EXPECT_EQ(wire.Send(bad, 0), Bytes{kNak});
  EXPECT_EQ(wire.exchanges().back().name, "BadChecksum");
  EXPECT_EQ(wire.exchanges().back().arguments, bad) << "the whole frame goes to the log";
  // A frame that passes its check but carries an unknown order is refused under its own log name.
  EXPECT_EQ(wire.Framed(1, {'Z'}, 0), Bytes{kNak});
  EXPECT_EQ(wire.exchanges().back().name, "UnknownOrder");
  EXPECT_EQ(wire.Raw(1, 0xF7, 0), Bytes{kNak});
  EXPECT_EQ(wire.Framed(1, {link::NominalRate}, 0), Bytes{kAck}) << "the next good frame works";
}

TEST(SimProtocol, ResynchronisesOnTheNextAddressByte) {
  const Bytes status = {0xE1, link::StatusQuery};
  const Bytes version = SimWire::Frame(0, {link::VersionQuery});
  struct Case {
    const char* what;
    Bytes stream;
    Bytes firstReply;
  };
  // Every stream ends with a whole status query to axis 1 (address 0xE1). Whatever comes before it
  // must be thrown away, so the only reply is that axis's idle status {1} and only one exchange is
  // logged.
  const Case cases[] = {
      {"noise before the address", Concat({{0x00, 0x06, 0x7F, 0xF0, 0x95}, status}), {1}},
      {"an address cut short by another", Concat({{0xE0}, status}), {1}},
      {"a frame cut short by an address",
       Concat({Bytes(version.begin(), version.begin() + 5), status}),
       {1}},
      {"a frame broken by a high byte",
       Concat({Bytes(version.begin(), version.begin() + 4), {0x90}, status}),
       {1}},
      {"a second byte that is no order", Concat({{0xE0, 0xA0}, status}), {1}},
      {"an address not ours", Concat({{0xE2, 0xFF}, status}), {1}},
  };
  // A fresh wire per case keeps a half-read frame from one case out of the next.
  for (const Case& c : cases) {
    SimWire wire;
    EXPECT_EQ(wire.Send(c.stream, 0), c.firstReply) << c.what;
    EXPECT_EQ(wire.exchanges().size(), 1u) << c.what;
  }
}

TEST(SimProtocol, IncompleteFrameIsDroppedAfterTheGap) {
  SimWire wire;
  const Bytes frame = SimWire::Frame(1, {link::ManualMoveX});
  // The first four bytes alone are no order yet, so nothing is answered.
  EXPECT_EQ(wire.Send(Bytes(frame.begin(), frame.begin() + 4), 0), Bytes{});
  EXPECT_EQ(wire.Send(Bytes(frame.begin() + 4, frame.end()), kDefaultGapUs + kMs), Bytes{})
      << "the tail alone is no order";
  EXPECT_TRUE(wire.exchanges().empty());
  // Within the gap the pieces make one order.
  EXPECT_EQ(wire.Send(Bytes(frame.begin(), frame.begin() + 4), 200 * kMs), Bytes{});
  EXPECT_EQ(wire.Send(Bytes(frame.begin() + 4, frame.end()), 200 * kMs + kDefaultGapUs),
            Bytes{kAck});
}

TEST(SimProtocol, SilentAxisNeitherAnswersNorRuns) {
  FaultOptions faults;
  faults.silentAxis = 1;
  SimWire wire(faults);
  EXPECT_EQ(wire.Framed(1, {link::ManualMoveX}, 0), Bytes{});
  EXPECT_FALSE(wire.exchanges().back().answered);
  EXPECT_EQ(wire.Raw(1, link::StatusQuery, kMs), Bytes{});
  // The unanswered ManualMoveX did not start axis 1.
  EXPECT_FALSE(wire.model().Axis(1).Busy(kMs));
  // Only the chosen axis is silent; axis 0 still reports idle.
  EXPECT_EQ(wire.Raw(0, link::StatusQuery, kMs), Bytes{1});
}

// Trace of the attempt count: the move at 0 and 1 ms are attempts 1 and 2, and the one at 2 ms is
// answered. Status at 3 and 4 ms are attempts 1 and 2. CounterByteQuery at 5 ms is a different
// order, so it restarts the count at 1, and so does the status at 6 ms. The status queries at 7
// and 8 ms are attempts 2 and 3, so only the last gets {1}.
TEST(SimProtocol, AnswersOnlyTheThirdIdenticalTransmission) {
  FaultOptions faults;
  faults.answerOnAttempt = 3;
  SimWire wire(faults);
  const auto count = link::EncodeStepCount(500);
  const Bytes move = SimWire::Frame(1, {link::MoveSteps, count[0], count[1], count[2], count[3]});
  EXPECT_EQ(wire.Send(move, 0), Bytes{});
  EXPECT_EQ(wire.Send(move, kMs), Bytes{});
  EXPECT_FALSE(wire.model().Axis(1).Busy(kMs)) << "unheard orders do not run";
  EXPECT_EQ(wire.Send(move, 2 * kMs), Bytes{kAck});
  EXPECT_TRUE(wire.model().Axis(1).Busy(2 * kMs));
  // The count starts again after an answer, and any other order restarts it.
  const Bytes status = {0xE0, link::StatusQuery};
  EXPECT_EQ(wire.Send(status, 3 * kMs), Bytes{});
  EXPECT_EQ(wire.Send(status, 4 * kMs), Bytes{});
  EXPECT_EQ(wire.Send({0xE0, link::CounterByteQuery}, 5 * kMs), Bytes{});
  EXPECT_EQ(wire.Send(status, 6 * kMs), Bytes{});
  EXPECT_EQ(wire.Send(status, 7 * kMs), Bytes{});
  EXPECT_EQ(wire.Send(status, 8 * kMs), Bytes{1});
}

TEST(SimProtocol, PartialAndGarbledReplies) {
  const Bytes block = SimWire::Frame(0, {link::ParameterBlockQuery});
  SimWire plain;
  // A fault-free wire gives the reference reply that the faulty wires are compared against.
  const Bytes full = plain.Send(block, 0);
  ASSERT_EQ(full.size(), 49u);

  FaultOptions partial;
  partial.partialBytes = 3;
  SimWire cut(partial);
  // partialBytes keeps only that many leading bytes of the true reply.
  EXPECT_EQ(cut.Send(block, 0), Bytes(full.begin(), full.begin() + 3));
  partial.partialBytes = 0;
  SimWire none(partial);
  EXPECT_EQ(none.Send(block, 0), Bytes{});
  EXPECT_TRUE(none.exchanges().back().answered) << "the order still ran";

  FaultOptions garble;
  garble.garble = true;
  SimWire noisy(garble);
  const Bytes garbled = noisy.Send(block, 0);
  ASSERT_EQ(garbled.size(), full.size());
  // Garbling flips the low bit of every reply byte and keeps the length.
  for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(garbled[i] ^ full[i], 0x01) << i;
}

// Only an accepted MoveSteps gets the stray byte, and the move still runs.
// A stray byte equal to the acknowledge would be no fault at all.
static_assert(kStrayByte != link::kAcknowledge);

TEST(SimProtocol, StrayByteBeforeTheMoveAcknowledge) {
  FaultOptions faults;
  faults.strayBeforeAck = true;
  SimWire wire(faults);
  const auto count = link::EncodeStepCount(-300);
  EXPECT_EQ(wire.Framed(1, {link::MoveSteps, count[0], count[1], count[2], count[3]}, 0),
            (Bytes{kStrayByte, link::kAcknowledge}));
  // Status {0} shows the move runs even though its acknowledge came after a stray byte.
  EXPECT_EQ(wire.Send({0xE1, link::StatusQuery}, kMs), Bytes{0}) << "moving";
  EXPECT_EQ(wire.Framed(1, {link::NominalRate}, kMs), Bytes{link::kAcknowledge});
  Bytes badChecksum = SimWire::Frame(0, {link::MoveSteps, 0, 0, 1, 0});
  badChecksum[8] ^= 1;
  // A refused MoveSteps gets the plain refusal with no stray byte in front.
  EXPECT_EQ(wire.Send(badChecksum, kMs), Bytes{link::kRefused});
}

// A log line holds the time, the axis, the order name, each argument byte as two upper-case hex
// digits, and "unanswered" when no reply went out.
TEST(SimProtocol, OrderLogLines) {
  SimWire wire;
  const auto count = link::EncodeStepCount(-300);
  // -300 is logged as 80 00 01 2C, where 01 2C is 300.
  wire.Framed(1, {link::MoveSteps, count[0], count[1], count[2], count[3]}, 1520800);
  wire.Framed(0, {link::ManualMoveD}, 1520900);
  // An order byte above CounterByteQuery is logged as that order with the offset (here 02) shown
  // as its argument.
  wire.Raw(0, link::CounterByteQuery + 2, 1521000);
  wire.Framed(0, {link::SetRate, 0x00, 0x16, 0xD3, 0x60, 1}, 1521100);
  ASSERT_EQ(wire.exchanges().size(), 4u);
  EXPECT_EQ(OrderLogLine(wire.exchanges()[0]), "1520800 1 MoveSteps 80 00 01 2C");
  EXPECT_EQ(OrderLogLine(wire.exchanges()[1]), "1520900 0 ManualMoveD");
  EXPECT_EQ(OrderLogLine(wire.exchanges()[2]), "1521000 0 CounterByteQuery 02");
  EXPECT_EQ(OrderLogLine(wire.exchanges()[3]), "1521100 0 SetRate 00 16 D3 60 01");

  FaultOptions faults;
  faults.silentAxis = 0;
  SimWire silent(faults);
  silent.Framed(0, {link::NominalRate}, 7);
  EXPECT_EQ(OrderLogLine(silent.exchanges()[0]), "7 0 NominalRate unanswered");
}

}  // namespace
}  // namespace zelt::sim
