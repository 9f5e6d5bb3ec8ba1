/*
 * Drives the serial link's port handling (`parts.link`) against a scripted serial port, a fake
 * clock and a captured log, all from `test::LinkParts`. Opening picks the port name, sets the line
 * and time-outs, sleeps once on the clock and logs its enter and exit. Each exchange purges,
 * writes, reads and tries again when nothing comes back. A refused move order reads one byte more,
 * and counts larger than the buffers raise before anything is written. The port lock keeps
 * exchanges from several threads from interleaving, and the log text of each path is checked line
 * by line.
 */
#include <gtest/gtest.h>

#include <future>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

#include "common/error.h"
#include "link/framed_orders.h"
#include "link/orders.h"
#include "support/link_fixture.h"

namespace zelt::link {
namespace {

using test::ScriptedSerialPorts;
using Kind = ScriptedSerialPorts::Event::Kind;
using Bytes = std::vector<uint8_t>;

// Thirty-seven '@' characters and a space: the prefix the link puts before the "Opened!" and "COM
// closed!" messages in its log.
const std::string kSeparator = std::string(37, '@') + " ";

// Each test gets a fresh `LinkParts`, so event and log counts start empty. Tests that loop over
// cases build their own `local` parts so that each case also starts from zero.
class PortExchangeTest : public ::testing::Test {
 protected:
  // One status query exchange: E0 FF, one byte asked.
  uint32_t StatusExchange(std::array<uint8_t, 1>& received) {
    const std::array<uint8_t, 2> sent = {0xE0, 0xFF};
    uint32_t written = 0, countRead = 0;
    // `written` and `countRead` are outputs. Two bytes of `sent` are written and one byte is asked
    // into `received`, so a silent line gives 0 rather than an error.
    parts.link.FlushWriteRead(handle, sent, 2, written, received, 1, countRead);
    EXPECT_EQ(written, 2u);
    return countRead;
  }

  // Being an ASSERT inside a void helper, a failure here returns only from the helper, and the
  // calling test goes on with handle 0.
  void OpenPort() { ASSERT_TRUE(parts.link.OpenPort(3, handle)); }

  test::LinkParts parts;
  SerialHandle handle = 0;
};

// Numbers below 10 use the short name; from 10 up the device-namespace form is used. The C++
// escapes make the real text two backslashes, a dot and a backslash before "COM".
TEST(ComPortNameTest, ShortAndDeviceNamespaceForms) {
  EXPECT_EQ(ComPortName(0), "COM0");
  EXPECT_EQ(ComPortName(9), "COM9");
  EXPECT_EQ(ComPortName(10), "\\\\.\\COM10");
  EXPECT_EQ(ComPortName(255), "\\\\.\\COM255");
}

TEST_F(PortExchangeTest, OpenConfiguresTheControllerLine) {
  // Each time-out becomes a total constant, with interval and multipliers zero: a read waits its
  // whole 1234 ms constant whatever the byte count.
  parts.settings.readTimeoutMs = 1234;
  parts.settings.writeTimeoutMs = 567;
  // The clock is fake, so the difference below proves that one opening sleeps exactly 100 ms.
  const int64_t slept = parts.clock.SleptMilliseconds();
  ASSERT_TRUE(parts.link.OpenPort(10, handle));
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(parts.port.OpenedNames(), std::vector<std::string>{"\\\\.\\COM10"});

  const platform::LineConfig line = parts.port.lineConfig();
  EXPECT_EQ(line.baudRate, 19200u);
  EXPECT_EQ(line.dataBits, 8);
  EXPECT_EQ(line.parity, platform::Parity::None);
  EXPECT_EQ(line.stopBits, platform::StopBits::One);
  EXPECT_EQ(line.flags, platform::line_flag::kBinary);
  EXPECT_TRUE(parts.port.watching());
  const platform::PortTimeouts t = parts.port.timeouts();
  EXPECT_EQ(t.readInterval, 0u);
  EXPECT_EQ(t.readTotalMultiplier, 0u);
  EXPECT_EQ(t.readTotalConstant, 1234u);
  EXPECT_EQ(t.writeTotalMultiplier, 0u);
  EXPECT_EQ(t.writeTotalConstant, 567u);
  EXPECT_EQ(parts.clock.SleptMilliseconds() - slept, 100);

  // A successful open logs three lines in this order: enter, the separator line naming the port,
  // and exit.
  EXPECT_EQ(parts.LogTexts(),
            (std::vector<std::string>{"->>>  Open_Cod_Eng enter",
                                      "(Open_Cod_Eng) " + kSeparator + "\\\\.\\COM10 Opened!",
                                      "Open_Cod_Eng exit  ->>>"}));
}

TEST_F(PortExchangeTest, PortThatDoesNotOpenLeavesHandleZeroSilently) {
  parts.port.openFails = true;
  // Preset to a nonzero value to show that a failed open writes 0 back. Only the enter line is
  // logged on this path, with no exit line.
  handle = 77;
  EXPECT_FALSE(parts.link.OpenPort(9, handle));
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(parts.port.OpenedNames(), std::vector<std::string>{"COM9"});
  EXPECT_EQ(parts.LogTexts(), std::vector<std::string>{"->>>  Open_Cod_Eng enter"});
}

// The port opened but is not usable: opened is false, the handle stays for the caller to close.
TEST_F(PortExchangeTest, PortThatCannotBeConfiguredIsNotOpened) {
  // Each fault is tried on its own parts, so one fault's port state cannot leak into the other.
  const std::function<void(ScriptedSerialPorts&)> faults[] = {
      [](ScriptedSerialPorts& p) { p.lineConfigReadFails = true; },
      [](ScriptedSerialPorts& p) { p.lineConfigWriteFails = true; },
  };
  for (const auto& fault : faults) {
    test::LinkParts local;
    fault(local.port);
    SerialHandle h = 0;
    const int64_t slept = local.clock.SleptMilliseconds();
    EXPECT_FALSE(local.link.OpenPort(2, h));
    // The handle is nonzero and the port is still counted open. The 100 ms sleep and the exit line
    // still happen, and `CloseCom` is what brings the open count back to 0.
    EXPECT_NE(h, 0u);
    EXPECT_EQ(local.port.OpenCount(), 1u);
    EXPECT_EQ(local.clock.SleptMilliseconds() - slept, 100);
    EXPECT_EQ(local.LogTexts().back(), "Open_Cod_Eng exit  ->>>");
    local.link.CloseCom(h);
    EXPECT_EQ(local.port.OpenCount(), 0u);
  }
}

TEST_F(PortExchangeTest, ErrorWhileOpeningIsLoggedNotRaised) {
  // The exception is caught inside `OpenPort`: it becomes a "COM4 open failed!" line followed by
  // the exit line, and the handle is set to 0.
  parts.port.throwOnOpen = true;
  handle = 5;
  bool opened = true;
  EXPECT_NO_THROW(opened = parts.link.OpenPort(4, handle));
  EXPECT_FALSE(opened);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(parts.LogTexts(), (std::vector<std::string>{"->>>  Open_Cod_Eng enter",
                                                        "(Open_Cod_Eng) COM4 open failed!",
                                                        "Open_Cod_Eng exit  ->>>"}));
}

TEST_F(PortExchangeTest, CloseComClosesOnceAndZeroIsANoOp) {
  OpenPort();
  parts.link.CloseCom(handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(parts.port.OpenCount(), 0u);
  const auto linesAfterClose = parts.LogTexts();
  EXPECT_EQ(linesAfterClose.back(), "(CloseCom) " + kSeparator + "COM closed!");

  // The handle was zeroed by the first close, so this call reaches the port no more: the Close
  // count stays 1 and no line is added.
  parts.link.CloseCom(handle);
  EXPECT_EQ(parts.port.Count(Kind::Close), 1);
  EXPECT_EQ(parts.LogTexts(), linesAfterClose);
}

TEST_F(PortExchangeTest, ListComPortsAppendsNumbersInDeviceMapOrder) {
  // Entries already in the list stay. An empty device map adds nothing; listed names lose their
  // "COM" prefix, and duplicates and map order are kept.
  std::vector<std::string> list = {"keep"};
  parts.link.ListComPorts(list);
  EXPECT_EQ(list, std::vector<std::string>{"keep"});

  parts.port.listed = {"COM12", "COM7", "COM12"};
  parts.link.ListComPorts(list);
  EXPECT_EQ(list, (std::vector<std::string>{"keep", "12", "7", "12"}));
}

// Every attempt starts with the purge: discarding input, a late byte from an earlier order is
// thrown away; waiting for output alone, it is read as the answer.
// A late byte waiting before the order is discarded whatever the purge method, which still
// decides how the buffers are emptied.
TEST_F(PortExchangeTest, ALateByteIsDiscardedWithEitherPurgeMethod) {
  struct Case {
    bool purgeCommMethod;
    Kind purgeCall;
    uint8_t expectedFirst;
  };
  // `purgeCommMethod` true empties the buffers through `Purge`, false through `Flush`; either way
  // the reply read must be 0x01, not the late 0x55.
  for (const Case& c : {Case{true, Kind::Purge, 0x01}, Case{false, Kind::Flush, 0x01}}) {
    test::LinkParts local;
    local.settings.purgeCommMethod = c.purgeCommMethod;
    SerialHandle h = 0;
    ASSERT_TRUE(local.link.OpenPort(1, h));
    // Taken after opening, so the check below counts only the single purge of this exchange.
    const int purgedAtOpen = local.port.Count(c.purgeCall);
    local.port.Answer({0x55});  // late reply to a first exchange that gave up
    uint32_t written = 0, read = 0;
    std::array<uint8_t, 1> buffer{};
    local.port.Write(h, buffer.data(), 0, written);
    local.port.Answer({0x01});
    const std::array<uint8_t, 2> sent = {0xE0, 0xFF};
    local.link.FlushWriteRead(h, sent, 2, written, buffer, 1, read);
    EXPECT_EQ(buffer[0], c.expectedFirst);
    // Exactly one purge call for one answered attempt, and the first byte read is the second
    // queued answer.
    EXPECT_EQ(local.port.Count(c.purgeCall), purgedAtOpen + 1);
  }
}

// A reply still coming in when the port was closed and opened again answers nothing asked on
// the new opening: the opening discards it, whatever the purge method.
TEST_F(PortExchangeTest, ReopeningDiscardsALateReplyOfTheFormerOpening) {
  for (const bool purgeCommMethod : {true, false}) {
    test::LinkParts local;
    local.settings.purgeCommMethod = purgeCommMethod;
    SerialHandle h = 0;
    ASSERT_TRUE(local.link.OpenPort(1, h));
    local.port.Answer({0x06});
    uint32_t written = 0, read = 0;
    std::array<uint8_t, 1> buffer{};
    local.port.Write(h, buffer.data(), 0, written);
    // The 0x06 reply is still pending when the port closes. The second open must drop it so that
    // the exchange reads 0x01.
    local.link.CloseCom(h);

    ASSERT_TRUE(local.link.OpenPort(1, h));
    local.port.Answer({0x01});
    const std::array<uint8_t, 2> sent = {0xE0, 0xFF};
    local.link.FlushWriteRead(h, sent, 2, written, buffer, 1, read);
    EXPECT_EQ(buffer[0], 0x01) << "purge method " << purgeCommMethod;
  }
}

TEST_F(PortExchangeTest, AnswerOnTheThirdAttempt) {
  OpenPort();
  // Two silent attempts, then an answer. For example, attempts 1 and 2 log "Gloups" and
  // "ReGloups", and attempt 3 reads 0x01. That makes three writes and three flushes under the
  // default purge setting.
  parts.port.Silence(2);
  parts.port.Answer({0x01});
  std::array<uint8_t, 1> received{};
  EXPECT_EQ(StatusExchange(received), 1u);
  EXPECT_EQ(received[0], 0x01);
  EXPECT_EQ(parts.port.Writes(), (std::vector<Bytes>(3, Bytes{0xE0, 0xFF})));
  EXPECT_EQ(parts.port.Count(Kind::Flush), 3);  // each attempt starts with the purge

  const auto texts = parts.LogTexts();
  const std::vector<std::string> tail(texts.end() - 5, texts.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "->>>  FlushWriteRead enter", "(FlushWriteRead) Gloups",
                      "(FlushWriteRead) ReGloups",
                      "(FlushWriteRead) ReadWriteCOM sent[ 0xE0 0xFF] rcv[ 0x01] -> Byte "
                      "written=2/2  Byte read=1/1",
                      "FlushWriteRead exit  ->>>"}));
}

TEST_F(PortExchangeTest, SilentControllerGivesNoBytesAndNoError) {
  OpenPort();
  // Three silent attempts are the bound. After them the exchange returns 0 bytes without raising,
  // and the log shows "read=1/0", that is, asked/got.
  parts.port.Silence(3);
  std::array<uint8_t, 1> received{};
  EXPECT_EQ(StatusExchange(received), 0u);
  EXPECT_EQ(parts.port.Count(Kind::Write), 3);
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 2],
            "(FlushWriteRead) ReadWriteCOM sent[ 0xE0 0xFF] rcv[NO BYTE READ-ERROR] -> Byte "
            "written=2/2  Byte read=1/0");
}

// Two bytes of the four asked arrive, so the exchange returns them after one write. Any byte read
// ends the retries.
TEST_F(PortExchangeTest, PartialReplyIsNotRetried) {
  OpenPort();
  parts.port.Answer({0x06, 0x31});
  const std::array<uint8_t, 2> sent = {0xE0, 0xFF};
  std::array<uint8_t, 8> received{};
  uint32_t written = 0, countRead = 0;
  parts.link.FlushWriteRead(handle, sent, 2, written, received, 4, countRead);
  EXPECT_EQ(countRead, 2u);
  EXPECT_EQ(parts.port.Count(Kind::Write), 1);
  const auto texts = parts.LogTexts();
  EXPECT_EQ(texts[texts.size() - 2],
            "(FlushWriteRead) ReadWriteCOM sent[ 0xE0 0xFF] rcv[ 0x06 0x31] -> Byte "
            "written=2/2  Byte read=4/2");
}

TEST_F(PortExchangeTest, CountsBeyondTheBuffersRaiseBeforeAnyByteIsWritten) {
  struct Case {
    uint8_t countToWrite, countToRead;
    size_t sentSize, receivedSize;
    std::string message;
  };
  // Receive is checked before write. In the third case both counts overflow (17>16 and 10>9), but
  // the message names the receive buffer.
  const Case cases[] = {
      {2, 17, 2, 16, "FlushWriteRead -> Receive Buffer overflow  (17>16) !"},
      {10, 1, 9, 16, "FlushWriteRead -> Write Buffer overflow  (10>9) !"},
      {10, 17, 9, 16, "FlushWriteRead -> Receive Buffer overflow  (17>16) !"},
  };
  for (const Case& c : cases) {
    test::LinkParts local;
    SerialHandle h = 0;
    ASSERT_TRUE(local.link.OpenPort(1, h));
    const size_t linesBefore = local.LogTexts().size();
    const Bytes sent(c.sentSize, 0xE0);
    Bytes received(c.receivedSize);
    uint32_t written = 0, countRead = 0;
    try {
      local.link.FlushWriteRead(h, sent, c.countToWrite, written, received, c.countToRead,
                                countRead);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const DriverError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Neither flush nor write happened: the check comes before the first port call.
    EXPECT_EQ(local.port.Count(Kind::Write), 0);
    EXPECT_EQ(local.port.Count(Kind::Flush), 0);
    const auto texts = local.LogTexts();
    // On the error path the log has the enter line and the exception line but no exit line.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + linesBefore, texts.end()),
              (std::vector<std::string>{
                  "->>>  FlushWriteRead enter",
                  "(FlushWriteRead) Exception dans FlushWriteRead : " + c.message}));
    // PortLock is released on the error path: an exchange on another thread goes through.
    auto other = std::async(std::launch::async, [&] {
      const Bytes order = {0xE0, 0xFF};
      Bytes reply(1);
      uint32_t w = 0, r = 0;
      local.link.FlushWriteRead(h, order, 2, w, reply, 1, r);
    });
    // The 20 s bound turns a lock left held into a failed check instead of a hung test.
    EXPECT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  }
}

TEST_F(PortExchangeTest, MoveOrderNotAcknowledgedReadsOneMoreByteInItsPlace) {
  // A move order built as a full frame for address 1, so the link treats the reply as an
  // acknowledgement that may be refused.
  const auto move = framed::MoveSteps(-300);
  const Frame frame = BuildFrame(1, move.Payload());
  struct Case {
    Bytes reply;
    int reads;
    uint32_t countRead;
    uint8_t first;
  };
  const Case cases[] = {
      {{0x06}, 1, 1, 0x06},        // acknowledged: nothing more
      {{0x15, 0x06}, 2, 1, 0x06},  // the byte after the refusal takes its place
      {{0x15}, 2, 0, 0x15},        // nothing follows: the count says so
      {{}, 4, 0, 0x00},            // silent: three attempts, then the test is made all the same
  };
  for (const Case& c : cases) {
    test::LinkParts local;
    SerialHandle h = 0;
    ASSERT_TRUE(local.link.OpenPort(1, h));
    local.port.Answer(c.reply);
    // In the empty-reply case, this leaves three silent attempts before the extra read. In the
    // other cases the first attempt is answered, so these silences are never reached.
    local.port.Silence(2);
    std::array<uint8_t, 4> received{};
    uint32_t written = 0, countRead = 0;
    local.link.FlushWriteRead(h, frame, kFrameSize, written, received, 1, countRead);
    EXPECT_EQ(local.port.Count(Kind::Read), c.reads);
    EXPECT_EQ(countRead, c.countRead);
    EXPECT_EQ(received[0], c.first);
  }
}

TEST_F(PortExchangeTest, OtherOrdersRefusedReadNothingMore) {
  OpenPort();
  parts.port.Answer({0x15, 0x06});
  // A frame for a rate order: the refusal byte 0x15 is the result, and the 0x06 behind it stays
  // unread after one read.
  const Frame frame = BuildFrame(0, framed::NominalRate().Payload());
  std::array<uint8_t, 4> received{};
  uint32_t written = 0, countRead = 0;
  parts.link.FlushWriteRead(handle, frame, kFrameSize, written, received, 1, countRead);
  EXPECT_EQ(parts.port.Count(Kind::Read), 1);
  EXPECT_EQ(received[0], 0x15);
}

TEST_F(PortExchangeTest, LoggingOffWritesNoLineAtAll) {
  // Disabled before opening, so the open, the retries and the close all leave the log empty.
  parts.log.SetEnabled(false);
  OpenPort();
  parts.port.Silence(2);
  parts.port.Answer({0x01});
  std::array<uint8_t, 1> received{};
  EXPECT_EQ(StatusExchange(received), 1u);
  parts.link.CloseCom(handle);
  EXPECT_TRUE(parts.LogTexts().empty());
}

// Two threads exchanging on one port: every write is followed by its own read before another
// thread writes, and each thread gets the reply to its own order.
TEST_F(PortExchangeTest, ConcurrentExchangesNeverInterleave) {
  OpenPort();
  parts.log.SetEnabled(false);
  // Each reply is the XOR of the two bytes written, so it names its order. For example, 0xE0 and
  // 0x85 (i = 5) give 0x65. A reply read by the wrong thread would not match.
  parts.port.SetResponder([](std::span<const uint8_t> written) {
    return Bytes{static_cast<uint8_t>(written[0] ^ written[1])};
  });
  constexpr int kExchanges = 300;
  std::atomic<int> wrongReplies{0};
  auto worker = [&](uint8_t address) {
    for (int i = 0; i < kExchanges; ++i) {
      // Raw order bytes only: a move order would read one byte more.
      const std::array<uint8_t, 2> sent = {address, static_cast<uint8_t>(0x80 | i)};
      std::array<uint8_t, 1> received{};
      uint32_t written = 0, countRead = 0;
      parts.link.FlushWriteRead(handle, sent, 2, written, received, 1, countRead);
      if (countRead != 1 || received[0] != (sent[0] ^ sent[1])) ++wrongReplies;
    }
  };
  // The two threads differ in their first byte, so their orders and replies differ as well.
  std::thread a(worker, 0xE0), b(worker, 0xE1);
  a.join();
  b.join();
  EXPECT_EQ(wrongReplies, 0);

  // Empty between pairs. Each Write must find it empty, and each Read must come from the thread
  // that wrote last.
  std::thread::id waiting;  // the thread whose write has not been read yet
  int writes = 0;
  for (const auto& e : parts.port.Events()) {
    if (e.kind == Kind::Write) {
      EXPECT_EQ(waiting, std::thread::id()) << "a write came between an order and its reply";
      waiting = e.thread;
      ++writes;
    } else if (e.kind == Kind::Read) {
      EXPECT_EQ(e.thread, waiting);
      waiting = std::thread::id();
    }
  }
  // 300 orders per thread, each written once: every order got its reply on the first attempt, so
  // no retry wrote again.
  EXPECT_EQ(writes, 2 * kExchanges);
}

}  // namespace
}  // namespace zelt::link
