// The port exchange against the simulator program on a pty: retries, silence, the buffer checks
// and the serialisation of two threads, as the controller's line really behaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "host/driver_state.h"
#include "link/commands.h"
#include "link/controller_link.h"
#include "link/orders.h"
#include "support/sim_driver.h"

namespace zelt::link {
namespace {

using test::SimDriver;

struct Exchange {
  uint32_t written = 0;
  uint32_t countRead = 0;
  std::array<uint8_t, 16> received{};
};

Exchange StatusExchange(SimDriver& sim, int axis) {
  const std::array<uint8_t, 2> sent = {AddressByte(axis), StatusQuery};
  Exchange result;
  sim.state().link.exchange().FlushWriteRead(sim.state().link.Handle(), sent, 2, result.written,
                                             result.received, 1, result.countRead);
  return result;
}

std::vector<std::string> ExchangeLines(const SimDriver& sim) {
  std::vector<std::string> lines;
  for (const std::string& line : sim.LogTexts())
    if (line.rfind("(FlushWriteRead)", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(ExchangeWithSimulator, AnswerOnTheThirdAttemptIsRetriedAndLogged) {
  SimDriver sim({.simArguments = {"--answer-on-attempt", "3"}, .readTimeoutMs = 200});
  const Exchange result = StatusExchange(sim, kAlphaAxis);
  EXPECT_EQ(result.countRead, 1u);
  EXPECT_EQ(result.received[0], 1);  // idle
  EXPECT_EQ(ExchangeLines(sim),
            (std::vector<std::string>{"(FlushWriteRead) Gloups", "(FlushWriteRead) ReGloups",
                                      "(FlushWriteRead) ReadWriteCOM sent[ 0xE0 0xFF] rcv[ 0x01] "
                                      "-> Byte written=2/2  Byte read=1/1"}));
  const SimDriver::Orders orders = sim.AllOrders();
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_FALSE(orders[0].answered);
  EXPECT_FALSE(orders[1].answered);
  EXPECT_TRUE(orders[2].answered);
}

TEST(ExchangeWithSimulator, SilentAxisGivesNoBytesAndNoError) {
  SimDriver sim({.simArguments = {"--silent-axis", "1"}, .readTimeoutMs = 100});
  Exchange result;
  ASSERT_NO_THROW(result = StatusExchange(sim, kDeltaAxis));
  EXPECT_EQ(result.countRead, 0u);
  const auto lines = ExchangeLines(sim);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2],
            "(FlushWriteRead) ReadWriteCOM sent[ 0xE1 0xFF] rcv[NO BYTE READ-ERROR] -> "
            "Byte written=2/2  Byte read=1/0");
  EXPECT_EQ(sim.AllOrders().size(), 3u);  // three attempts reached the controller
  EXPECT_EQ(DeviceReady(sim.state().link.exchange(), sim.state().link.Handle(), kDeltaAxis), -1);
  EXPECT_EQ(sim.AllOrders().size(), 6u);  // one exchange of three attempts more
}

TEST(ExchangeWithSimulator, OverflowIsRaisedBeforeAnyByteIsWritten) {
  SimDriver sim;
  const std::array<uint8_t, 2> sent = {AddressByte(kAlphaAxis), StatusQuery};
  std::array<uint8_t, 16> received{};
  uint32_t written = 0, countRead = 0;
  try {
    sim.state().link.exchange().FlushWriteRead(sim.state().link.Handle(), sent, 2, written,
                                               received, 17, countRead);
    FAIL() << "no overflow error";
  } catch (const DriverError& e) {
    EXPECT_STREQ(e.what(), "FlushWriteRead -> Receive Buffer overflow  (17>16) !");
  }
  EXPECT_TRUE(sim.AllOrders().empty());
  EXPECT_EQ(ExchangeLines(sim),
            (std::vector<std::string>{"(FlushWriteRead) Exception dans FlushWriteRead : "
                                      "FlushWriteRead -> Receive Buffer overflow  (17>16) !"}));
  // The lock was released: the next exchange goes through.
  EXPECT_EQ(StatusExchange(sim, kAlphaAxis).countRead, 1u);
}

TEST(ExchangeWithSimulator, NoLogLineWhenLoggingIsOff) {
  SimDriver::Options options;
  options.logEnabled = false;
  SimDriver sim(options);
  EXPECT_EQ(StatusExchange(sim, kAlphaAxis).countRead, 1u);
  EXPECT_TRUE(sim.LogTexts().empty());
}

// A stray byte in front of a MoveSteps acknowledge (noise on the line): the exchange reads one
// byte more in its place, so the order counts as acknowledged and the next exchange is not
// shifted by the byte left behind.
TEST(ExchangeWithSimulator, StrayByteBeforeAMoveAcknowledgeIsReadPast) {
  SimDriver sim({.simArguments = {"--stray-before-ack"}});
  ControllerLink& link = sim.state().link;
  EXPECT_TRUE(link.Send(framed::MoveSteps(-300), kDeltaAxis));
  const auto lines = ExchangeLines(sim);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("rcv[ 0x06]"), std::string::npos) << lines.back();
  // The next exchange reads its own reply.
  EXPECT_EQ(DeviceReady(link.exchange(), link.Handle(), kAlphaAxis), 1);
  const auto actions = sim.Actions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].name, "MoveSteps");
}

}  // namespace
}  // namespace zelt::link
