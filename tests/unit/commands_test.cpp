#include <gtest/gtest.h>

#include <map>

#include "common/error.h"
#include "link/commands.h"
#include "support/link_fixture.h"

namespace zelt::link {
namespace {

using test::ScriptedSerialPorts;
using Kind = ScriptedSerialPorts::Event::Kind;
using Bytes = std::vector<uint8_t>;

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() { EXPECT_TRUE(parts.link.OpenPort(1, handle)); }

  // Counts asked by the reads, in order.
  std::vector<uint32_t> ReadCounts() const {
    std::vector<uint32_t> asked;
    for (const auto& e : parts.port.Events())
      if (e.kind == Kind::Read) asked.push_back(e.asked);
    return asked;
  }

  test::LinkParts parts;
  SerialHandle handle = 0;
};

TEST_F(CommandsTest, FramesOnTheWireAreByteExact) {
  struct Case {
    FramedOrder order;
    uint8_t axis;
    Bytes frame;
  };
  const Case cases[] = {
      {framed::NominalRate(), 1, {0xE1, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34}},
      {framed::MoveSteps(-300), 1, {0xE1, 0x70, 0x00, 0x00, 0x01, 0x2C, 0x00, 0x10, 0x0E}},
      {framed::MemoryLongWrite(0, 0x000EFF80),
       0,
       {0xE0, 0x6C, 0x00, 0x00, 0x0E, 0x7F, 0x00, 0x03, 0x5C}},
  };
  for (const Case& c : cases) {
    parts.port.Answer({kAcknowledge});
    std::string reply;
    EXPECT_TRUE(SendCommand(parts.link, handle, c.order, c.axis, reply))
        << OrderName(c.order.bytes[0]);
    EXPECT_EQ(parts.port.Writes().back(), c.frame) << OrderName(c.order.bytes[0]);
    EXPECT_EQ(reply, "6");
  }
}

TEST_F(CommandsTest, ArgumentEncodingsOfTheCatalogue) {
  struct Case {
    FramedOrder order;
    std::string name;
    Bytes payload;
    uint8_t replyLen;
  };
  const Case cases[] = {
      {framed::VersionQuery(), "VersionQuery", {'V'}, 14},
      {framed::ParameterBlockQuery(), "ParameterBlockQuery", {'K'}, 48},
      {framed::TrackingStateQuery(), "TrackingStateQuery", {'r'}, 11},
      {framed::MemoryByteQuery(42), "MemoryByteQuery", {'J', 42}, 1},
      {framed::MemoryByteWrite(47, 1), "MemoryByteWrite", {'L', 47, 1, 0}, 0},
      {framed::MemoryByteWrite(49, 0x34, 0x12), "MemoryByteWrite", {'L', 49, 0x34, 0x12}, 0},
      {framed::MemoryLongWrite(4, 0x01020304), "MemoryLongWrite", {'l', 4, 1, 2, 3, 4}, 0},
      {framed::MoveSteps(300), "MoveSteps", {'p', 0, 0, 0x01, 0x2C}, 0},
      {framed::SetRate(1000.0), "SetRate", {'R', 0, 0x01, 0x38, 0x80, 1}, 0},
      {framed::SetRate(-1000.0), "SetRate", {'R', 0, 0x01, 0x38, 0x80, 0}, 0},
      {framed::SetRate(Arguments{}), "SetRate", {'R', 0, 0, 0, 0, 0}, 0},
      {framed::StopTracking(), "StopTracking", {'P'}, 0},
      {framed::ManualMoveQ(), "ManualMoveQ", {'Q'}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrderName(c.order.bytes[0]), c.name);
    const auto payload = c.order.Payload();
    EXPECT_EQ(Bytes(payload.begin(), payload.end()), c.payload) << c.name;
    EXPECT_EQ(c.order.replyLen, c.replyLen) << c.name;
  }
}

TEST_F(CommandsTest, ReplyTexts) {
  Bytes block(49, 0);
  block[0] = kAcknowledge;
  for (size_t i = 1; i < block.size(); i += 3) block[i] = static_cast<uint8_t>(i);
  Bytes line = {kAcknowledge, 'o', 'k', 13, 'x'};

  struct Case {
    const char* what;
    FramedOrder order;
    std::vector<Bytes> script;  // one reply per attempt
    std::string text;
    bool acknowledged;
  };
  const Case cases[] = {
      {"accepted", framed::NominalRate(), {{6}}, "6", true},
      {"refused", framed::NominalRate(), {{21}}, "21", false},
      {"silent", framed::NominalRate(), {{}, {}, {}}, "0", false},
      {"block with zeros",
       framed::ParameterBlockQuery(),
       {block},
       std::string(block.begin() + 1, block.end()),
       true},
      {"refused query", framed::ParameterBlockQuery(), {{21}}, "21", false},
      {"datum 21 is not a refusal", framed::MemoryByteQuery(3), {{6, 21}}, "\x15", true},
      // A cut-off reply is not an acknowledgement; its text keeps the zeroed tail.
      {"cut-off reply",
       framed::TrackingStateQuery(),
       {{6, 1, 2, 3}},
       std::string("\x01\x02\x03", 3) + std::string(8, '\0'),
       false},
      {"acknowledge byte alone", framed::MemoryByteQuery(3), {{6}}, std::string(1, '\0'), false},
  };
  for (const Case& c : cases) {
    for (const Bytes& b : c.script) parts.port.Answer(b);
    std::string reply = "stale";
    EXPECT_EQ(SendCommand(parts.link, handle, c.order, 0, reply), c.acknowledged) << c.what;
    EXPECT_EQ(reply, c.text) << c.what;
    EXPECT_EQ(ReadCounts().back(), c.order.replyLen + 1u) << c.what;
  }
}

TEST(ReplyTextTest, EightyByteRepliesEndAtTheCarriageReturn) {
  Bytes received(256, 0);
  received[0] = kAcknowledge;
  const std::string line = "line one\rrest";
  std::copy(line.begin(), line.end(), received.begin() + 1);
  EXPECT_EQ(ReplyText(received, 80), "line one");
  EXPECT_EQ(ReplyText(received, 13), line);  // other lengths keep it
}

TEST_F(CommandsTest, ReplyLengthAbove254IsRefused) {
  const uint8_t payload[] = {'V'};
  std::string reply;
  EXPECT_THROW(SendCommand(parts.link, handle, payload, 255, 0, reply), DriverError);
  EXPECT_EQ(parts.port.Count(Kind::Write), 0);
}

// A controller model for the counters: replies to CounterByteQuery from the axis's count.
void AnswerCounters(ScriptedSerialPorts& port, std::map<uint8_t, uint32_t> counters) {
  port.SetResponder([counters](std::span<const uint8_t> w) -> Bytes {
    const auto it = counters.find(w[0]);
    if (it == counters.end() || w[1] < CounterByteQuery || w[1] > CounterByteQuery + 3) return {};
    return {static_cast<uint8_t>(it->second >> (8 * (w[1] - CounterByteQuery)))};
  });
}

TEST_F(CommandsTest, CountersReadMostSignificantFirstAlternatingAxes) {
  AnswerCounters(parts.port, {{0xE0, 0xFFFFFFFE}, {0xE1, 0x0001012C}});
  int32_t alpha = 7, delta = 7;
  EXPECT_EQ(ReadAlphaDeltaEncoder(parts.link, handle, alpha, delta), 0);
  EXPECT_EQ(alpha, -2);
  EXPECT_EQ(delta, 65836);
  // Each axis's lowest byte is followed by the byte above it again; Alpha's second and third
  // bytes sit at their wraps, so its upper bytes are read again too.
  const std::vector<Bytes> order = {{0xE0, 0xF4}, {0xE1, 0xF4}, {0xE0, 0xF3}, {0xE1, 0xF3},
                                    {0xE0, 0xF2}, {0xE1, 0xF2}, {0xE0, 0xF1}, {0xE0, 0xF2},
                                    {0xE0, 0xF3}, {0xE0, 0xF4}, {0xE1, 0xF1}, {0xE1, 0xF2}};
  EXPECT_EQ(parts.port.Writes(), order);
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 2], "(ReadAlphaDeltaEncoder)  -2 , 65836");
  EXPECT_EQ(texts.back(), "ReadAlphaDeltaEncoder exit  ->>>");
}

// The counter moves while its bytes are read, one order each: a carry between two reads must not
// join bytes of two counts. The reading is the count the controller held when the axis's lowest
// byte was read, forward and backward, across each byte's wrap and across zero.
TEST_F(CommandsTest, ACounterMovingDuringTheReadingIsReadWhole) {
  struct Case {
    uint32_t start;
    int32_t stepsPerOrder;
  };
  // Alpha's bytes are read at its orders 0 (top byte) to 3 (lowest byte), the count moving
  // between them: each start puts a carry or a borrow between two of those reads.
  const Case cases[] = {
      {0x000012FD, 1},  {0x0003FFFE, 1},  {0x12FFFFFF, 1}, {0x00001302, -1},
      {0x00050001, -1}, {0x13000001, -1}, {0x000020F8, 3}, {0x00000002, -1},
      {0xFFFFFFFD, 1},  {0x7FFFFFFD, 1},  {0x12345678, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.start << " by " << c.stepsPerOrder);
    test::LinkParts fresh;
    SerialHandle h = 0;
    ASSERT_TRUE(fresh.link.OpenPort(1, h));
    uint32_t count = c.start;
    uint32_t atLowestByte = 0;
    fresh.port.SetResponder([&](std::span<const uint8_t> w) -> Bytes {
      if (w[1] < CounterByteQuery || w[1] > CounterByteQuery + 3) return {};
      const uint32_t held = w[0] == 0xE0 ? count : 0x00ABCDEF;
      if (w[0] == 0xE0) {
        if (w[1] == CounterByteQuery) atLowestByte = held;
        count += static_cast<uint32_t>(c.stepsPerOrder);
      }
      return {static_cast<uint8_t>(held >> (8 * (w[1] - CounterByteQuery)))};
    });
    int32_t alpha = 0, delta = 0;
    ASSERT_EQ(ReadAlphaDeltaEncoder(fresh.link, h, alpha, delta), 0);
    EXPECT_EQ(static_cast<uint32_t>(alpha), atLowestByte);
    EXPECT_EQ(delta, 0x00ABCDEF);
  }
}

TEST_F(CommandsTest, SilentCounterRaisesAfterOneExchange) {
  const std::string message = "Lecture codeurs, pas de données venant de VIVOZA";
  try {
    ReadEncoder(parts.link, handle, 2, 1);
    ADD_FAILURE() << "no error";
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
  EXPECT_EQ(parts.port.Writes(), (std::vector<Bytes>(3, Bytes{0xE1, 0xF3})));
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 2], "(ReadEncoder) " + message);
  EXPECT_EQ(texts.back(), "(ReadEncoder) Exception dans ReadEncoder : " + message);
}

TEST_F(CommandsTest, CounterFailureKeepsWhatWasAssembled) {
  AnswerCounters(parts.port, {{0xE0, 0x12345678}});  // Delta is silent
  int32_t alpha = 7, delta = 7;
  EXPECT_EQ(ReadAlphaDeltaEncoder(parts.link, handle, alpha, delta), -1);
  EXPECT_EQ(alpha, 0x12000000);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(parts.port.Count(Kind::Write), 1 + 3);  // Alpha's top byte, Delta's three attempts
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 3],
            "(ReadAlphaDeltaEncoder) Exception dans ReadAlphaDeltaEncoder : Lecture codeurs, pas "
            "de données venant de VIVOZA");
  EXPECT_EQ(texts[texts.size() - 2], "(ReadAlphaDeltaEncoder)  301989888 , 0");
}

TEST_F(CommandsTest, DeviceReadyAnswers) {
  struct Case {
    std::vector<Bytes> script;
    int result;
    int writes;
  };
  const Case cases[] = {
      {{{1}}, 1, 1},
      {{{0}}, 0, 1},
      {{{0x80}}, 0, 1},
      {{{}, {}, {1}}, 1, 3},  // the third attempt
      {std::vector<Bytes>(3, Bytes{}), -1, 3},
  };
  for (const Case& c : cases) {
    test::LinkParts local;
    SerialHandle h = 0;
    ASSERT_TRUE(local.link.OpenPort(1, h));
    for (const Bytes& b : c.script) local.port.Answer(b);
    EXPECT_EQ(DeviceReady(local.link, h, 1), c.result);
    EXPECT_EQ(local.port.Writes(), (std::vector<Bytes>(c.writes, Bytes{0xE1, 0xFF})));
  }
}

TEST_F(CommandsTest, StopSlewingSucceedsOnAnyByteWithinOneExchange) {
  parts.port.Answer({0x37});
  EXPECT_TRUE(StopSlewing(parts.link, handle, 1));
  EXPECT_EQ(parts.port.Writes(), (std::vector<Bytes>{{0xE1, 0xF0}}));

  parts.port.Silence(4);
  EXPECT_FALSE(StopSlewing(parts.link, handle, 0));
  EXPECT_EQ(parts.port.Count(Kind::Write), 1 + 3);  // Alpha's top byte, Delta's three attempts
}

TEST_F(CommandsTest, QueryStatusGivesTheByteOrNothing) {
  parts.port.Answer({0x02});
  EXPECT_EQ(QueryStatus(parts.link, handle, 0), std::optional<uint8_t>(0x02));
  parts.port.Silence(9);
  EXPECT_EQ(QueryStatus(parts.link, handle, 0), std::nullopt);
  EXPECT_EQ(parts.port.Count(Kind::Write), 1 + 9);
}

}  // namespace
}  // namespace zelt::link

namespace zelt::link {
namespace {

// Bytes waiting before an order goes out are a late reply: with either purge method they are
// discarded and logged, never read as the answer, and the exchange is out of step.
TEST(ExchangeInStep, LateBytesAreDiscardedAndTheExchangeIsOutOfStep) {
  for (bool purge : {false, true}) {
    SCOPED_TRACE(purge ? "purge" : "flush");
    test::LinkParts parts;
    parts.settings.purgeCommMethod = purge;
    SerialHandle handle = 0;
    ASSERT_TRUE(parts.link.OpenPort(1, handle));
    ExchangeWatch watch(parts.link);
    parts.port.Answer({0x11});
    EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x11);
    EXPECT_FALSE(watch.OutOfStep());

    parts.port.Arrive({0x99, 0x98});
    parts.port.Answer({0x22});
    EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x22);
    EXPECT_TRUE(watch.OutOfStep());
    EXPECT_FALSE(watch.Silent());
    const auto texts = parts.LogTexts();
    EXPECT_NE(
        std::find(texts.begin(), texts.end(),
                  "(FlushWriteRead) Ligne désynchronisée, octets tardifs écartés[ 0x99 0x98]"),
        texts.end());

    // A reply that comes behind the one taken is found when the reading settles.
    watch.Restart();
    parts.port.Answer({0x33, 0x44});
    EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x33);
    EXPECT_FALSE(watch.OutOfStep());
    EXPECT_TRUE(parts.link.SettleLine(handle));
    EXPECT_TRUE(watch.OutOfStep());
    EXPECT_EQ(parts.port.InputWaiting(handle), 0u);
  }
}

// A controller answers only what it was asked: while every reply came whole nothing is on its
// way, and the end of a reading costs no wait. A reply byte still owed is waited for there.
TEST(ExchangeInStep, TheEndOfAReadingWaitsOnlyForBytesStillOwed) {
  test::LinkParts parts;
  SerialHandle handle = 0;
  ASSERT_TRUE(parts.link.OpenPort(1, handle));
  ExchangeWatch watch(parts.link);
  parts.port.Answer({0x11});
  EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x11);
  const int64_t sleptBefore = parts.clock.SleptMilliseconds();
  EXPECT_FALSE(parts.link.SettleLine(handle));
  EXPECT_EQ(parts.clock.SleptMilliseconds(), sleptBefore);

  parts.port.Silence();  // the first attempt's reply never comes: a second attempt answers
  parts.port.Answer({0x22, 0x23});
  EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x22);
  watch.Restart();
  EXPECT_TRUE(parts.link.SettleLine(handle));
  EXPECT_TRUE(watch.OutOfStep());
  EXPECT_EQ(parts.port.InputWaiting(handle), 0u);

  watch.Restart();
  parts.port.Answer({0x33});
  EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x33);
  const int64_t sleptLater = parts.clock.SleptMilliseconds();
  EXPECT_FALSE(parts.link.SettleLine(handle));
  EXPECT_EQ(parts.clock.SleptMilliseconds(), sleptLater);
  EXPECT_FALSE(watch.OutOfStep());
}

// A reply later than the read time-out is read by the second attempt, whose own reply is then
// on its way. The next order must not take that reply for its answer, even when it comes only
// once the order has gone out (no byte waits before it): a chain of answers one order late,
// none retried, none found waiting.
TEST(ExchangeInStep, AReplyStillOwedIsNeverTakenForTheNextOrdersAnswer) {
  test::LinkParts parts;
  SerialHandle handle = 0;
  ASSERT_TRUE(parts.link.OpenPort(1, handle));
  ExchangeWatch first(parts.link);
  parts.port.Silence();
  parts.port.Answer({0x11});
  EXPECT_EQ(RawOrder(parts.link, handle, 0, CounterByteQuery, 1), 0x11);
  EXPECT_TRUE(first.OutOfStep());

  ExchangeWatch next(parts.link);
  parts.port.Answer({0x12});  // the second attempt's reply, with the next order
  RawOrder(parts.link, handle, 1, CounterByteQuery, 1);
  EXPECT_TRUE(next.OutOfStep());
  EXPECT_FALSE(next.Silent());
  const auto texts = parts.LogTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "(FlushWriteRead) Réponse perdue, 1 octet(s) jamais reçu(s)"),
            texts.end());

  // The debt is settled: the order after is in step again.
  ExchangeWatch after(parts.link);
  parts.port.Answer({0x13});
  EXPECT_EQ(RawOrder(parts.link, handle, 1, CounterByteQuery, 1), 0x13);
  EXPECT_FALSE(after.OutOfStep());
}

TEST(ExchangeInStep, ASecondAttemptIsOutOfStepAndThreeSilentOnesAreSilent) {
  test::LinkParts parts;
  SerialHandle handle = 0;
  ASSERT_TRUE(parts.link.OpenPort(1, handle));
  ExchangeWatch watch(parts.link);
  parts.port.Silence();
  parts.port.Answer({0x01});
  EXPECT_EQ(RawOrder(parts.link, handle, 0, StatusQuery, 1), 0x01);
  EXPECT_TRUE(watch.OutOfStep());
  EXPECT_FALSE(watch.Silent());
  watch.Restart();
  parts.port.Silence(3);
  EXPECT_EQ(RawOrder(parts.link, handle, 0, StatusQuery, 1), std::nullopt);
  EXPECT_TRUE(watch.Silent());
  // Another link's watch sees nothing of these exchanges.
  test::LinkParts other;
  ExchangeWatch otherWatch(other.link);
  parts.port.Silence(3);
  RawOrder(parts.link, handle, 0, StatusQuery, 1);
  EXPECT_FALSE(otherWatch.Silent());
}

}  // namespace
}  // namespace zelt::link
