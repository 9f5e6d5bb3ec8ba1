/*
 * Tests the controller version check. ParseVersionText reads three byte-sized numbers after the
 * last V in a reply and raises a DriverError whose message names the wrong shape.
 * VersionCompatible accepts a pair of axis versions only when both reach 1.1.9, compared as
 * ordered triples. GetVersionAxes opens the port named from its number, checks that the device is
 * ready, sends the 'V' order, logs the reply and closes the port on every path, including when
 * parsing throws.
 */
#include <gtest/gtest.h>

#include "common/error.h"
#include "link/firmware_version.h"
#include "link/orders.h"
#include "support/link_fixture.h"

namespace zelt::link {
namespace {

using test::ScriptedSerialPorts;
using Kind = ScriptedSerialPorts::Event::Kind;
using Bytes = std::vector<uint8_t>;

// Returns the DriverError text, or "(no error)" when parsing succeeds. Cases expecting ""
// therefore expect an error with an empty message.
std::string Message(std::string_view reply) {
  try {
    ParseVersionText(reply);
  } catch (const DriverError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(VersionTextTest, ReadsTheTripleAfterTheLastV) {
  struct Case {
    std::string reply;
    uint8_t mj, mn, sub;
  };
  // "VV12.0.255" parses from the last V. Zero bytes left after a shorter text in the buffer are
  // ignored.
  const Case cases[] = {
      {"ZELT32  V1.2.10", 1, 2, 10},
      {"ZELT II V1.1.9", 1, 1, 9},
      {"VV12.0.255", 12, 0, 255},
      {std::string("ZT V3.4.5\0\0\0\0\0", 14), 3, 4, 5},  // a shorter text in the zeroed buffer
  };
  for (const Case& c : cases) {
    const FirmwareVersion v = ParseVersionText(c.reply);
    EXPECT_EQ(v.mj, c.mj) << c.reply;
    EXPECT_EQ(v.mn, c.mn) << c.reply;
    EXPECT_EQ(v.sub, c.sub) << c.reply;
  }
}

TEST(VersionTextTest, WrongShapesRaiseTheirOwnMessages) {
  // Each shape has its own message, and the third one quotes only "ZELT32 V1". A V in first place
  // is not taken as the marker, and 256 does not fit a byte.
  const std::pair<std::string, std::string> cases[] = {
      {"ZELT32 V1210", "Mauvaise version de ZELT 32, est ce ZELT II ou ZELT I [ZELT32 V1210] ?"},
      {".12", "Mauvaise version de ZELT 32, est ce ZELT II ou ZELT I [.12] ?"},  // first char
      {"ZELT32 V1.210", "Mauvaise version de ZELT 32, est ce VIVOZA ou ZELT I [ZELT32 V1] ?"},
      {"ZELT32 1.2.10", ""},                   // no V after the first character
      {"V1.2.10", ""},                         // a V in first place does not count
      {"ZELT V1.2.256", "Range check error"},  // numbers are bytes
      {"ZELT V1.x.3", "'x' is not a valid integer value"},
      {"ZELT V.2.3", "'' is not a valid integer value"},
  };
  for (const auto& [reply, message] : cases) EXPECT_EQ(Message(reply), message) << reply;
}

TEST(VersionCompatibleTest, BothAxesFromVersionOneOneNineOnAsOrderedNumbers) {
  struct Case {
    uint8_t a[3], d[3];
    bool compatible;
  };
  // Compared as whole triples: 1.2.0 passes although its 0 is below 9, and 1.0.200 fails although
  // 200 is above 9. One axis below 1.1.9 rejects the pair.
  const Case cases[] = {
      {{1, 1, 9}, {1, 1, 9}, true},
      {{2, 3, 10}, {1, 1, 9}, true},
      {{1, 1, 8}, {1, 1, 9}, false},
      {{1, 1, 9}, {1, 1, 8}, false},
      {{0, 5, 20}, {1, 1, 9}, false},
      {{1, 1, 9}, {0, 1, 9}, false},
      // Ordered numbers, not each part by itself: a newer 2.0.x or 1.2.0 is accepted.
      {{2, 0, 0}, {2, 0, 12}, true},
      {{1, 2, 0}, {1, 3, 8}, true},
      {{1, 0, 200}, {1, 1, 9}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VersionCompatible(c.a[0], c.a[1], c.a[2], c.d[0], c.d[1], c.d[2]), c.compatible)
        << int(c.a[0]) << "." << int(c.a[1]) << "." << int(c.a[2]) << " / " << int(c.d[0]) << "."
        << int(c.d[1]) << "." << int(c.d[2]);
}

Bytes VersionReply(const std::string& text) {
  // Builds the version reply: the kAcknowledge byte followed by the text, 1 + text.size() bytes in
  // all.
  Bytes reply(1 + text.size(), kAcknowledge);
  std::copy(text.begin(), text.end(), reply.begin() + 1);
  return reply;
}

class GetVersionAxesTest : public ::testing::Test {
 protected:
  test::LinkParts parts;
  // Output parameters, zeroed so a failed call can be seen to leave them unchanged.
  uint8_t mj = 0, mn = 0, sub = 0;
};

TEST_F(GetVersionAxesTest, ReadsOneAxisOnItsOwnPort) {
  // Answers are consumed in order: {1} answers the readiness check, then the version reply answers
  // the 'V' order.
  parts.port.Answer({1});
  parts.port.Answer(VersionReply("ZELT32 V1.2.10"));
  const int64_t slept = parts.clock.SleptMilliseconds();
  EXPECT_TRUE(GetVersionAxes(parts.link, 4, 1, mj, mn, sub));
  EXPECT_EQ(mj, 1);
  EXPECT_EQ(mn, 2);
  EXPECT_EQ(sub, 10);
  EXPECT_EQ(parts.clock.SleptMilliseconds() - slept, 200);  // after opening, before asking
  // Port 4 opens as "COM4", and an open count of 0 afterwards shows the port was closed.
  EXPECT_EQ(parts.port.OpenedNames(), std::vector<std::string>{"COM4"});
  EXPECT_EQ(parts.port.OpenCount(), 0u);
  const auto writes = parts.port.Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (Bytes{0xE1, 0xFF}));
  // The 'V' order is padded with six zero bytes and ends with (0xE1 + 'V') % 128 = (225 + 86) %
  // 128 = 55.
  EXPECT_EQ(writes[1], (Bytes{0xE1, 'V', 0, 0, 0, 0, 0, 0, (0xE1 + 'V') % 128}));

  const auto texts = parts.LogTexts();
  const auto has = [&](const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  EXPECT_TRUE(has("(GetVersionAxes) ZELT32 V1.2.10"));
  EXPECT_TRUE(has("(GetVersionAxes) Get axis version  Device=1 Mj=1 Mn=2"));
  // The close message is always the last log entry on a successful read.
  EXPECT_EQ(texts.back(), "(CloseCom) " + std::string(37, '@') + " COM closed!");
}

TEST_F(GetVersionAxesTest, PortThatDoesNotOpenIsLoggedAndFalse) {
  // When the port fails to open, nothing is written and the failure is the last log entry.
  parts.port.openFails = true;
  EXPECT_FALSE(GetVersionAxes(parts.link, 12, 0, mj, mn, sub));
  EXPECT_EQ(parts.port.Count(Kind::Write), 0);
  EXPECT_EQ(parts.LogTexts().back(), "(GetVersionAxes) Com 12 cannot be opened !");
}

TEST_F(GetVersionAxesTest, ConfigurationFailureStillClosesThePort) {
  // A failed line configuration is logged like a failed open, but the port is still closed
  // afterwards, so the close message comes last.
  parts.port.lineConfigReadFails = true;
  EXPECT_FALSE(GetVersionAxes(parts.link, 3, 0, mj, mn, sub));
  EXPECT_EQ(parts.port.OpenCount(), 0u);
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 2], "(GetVersionAxes) Com 3 cannot be opened !");
}

TEST_F(GetVersionAxesTest, AxisNotReadyIsLoggedAndFalse) {
  // A 0 readiness answer stops the call after the single readiness write, and the port is still
  // closed.
  parts.port.Answer({0});
  EXPECT_FALSE(GetVersionAxes(parts.link, 3, 0, mj, mn, sub));
  EXPECT_EQ(parts.port.Count(Kind::Write), 1);
  EXPECT_EQ(parts.port.OpenCount(), 0u);
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 2], "(GetVersionAxes) Device ready error !");
}

TEST_F(GetVersionAxesTest, WrongReplyRaisesAfterThePortIsClosed) {
  parts.port.Answer({1});
  parts.port.Answer(VersionReply("ZELT32 V1210.."));
  parts.port.Answer({1});
  parts.port.Answer(VersionReply("no version at"));
  // Both wrong replies throw only after the port is closed. mj stays 0, so the outputs are not
  // written on failure.
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(GetVersionAxes(parts.link, 3, 0, mj, mn, sub), DriverError);
    EXPECT_EQ(parts.port.OpenCount(), 0u);
    EXPECT_EQ(parts.LogTexts().back(), "(CloseCom) " + std::string(37, '@') + " COM closed!");
  }
  EXPECT_EQ(mj, 0);
}

}  // namespace
}  // namespace zelt::link
