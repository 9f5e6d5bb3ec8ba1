/*
 * Checks ParseOptions, which fills a SimOptions from an argument list and returns an error text
 * that is empty on success. One test passes every option, in both the separate-value and the
 * name=value form, and checks each field. A --tcp run leaves the fault flags, pacing and the
 * version text at their defaults. The other test walks a table of bad command lines and their
 * exact messages, and shows that --help needs neither --pty nor --tcp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/options.h"

namespace zelt::sim {
namespace {

TEST(SimOptions, ReadsEveryOption) {
  SimOptions o;
  // "--state=/tmp/s" uses the name=value form, while the others give the value as the next
  // argument; flags such as --pace take no value.
  const std::string error = ParseOptions({"--pty",
                                          "/tmp/link",
                                          "--state=/tmp/s",
                                          "--version",
                                          "X V1.1.9",
                                          "--pace",
                                          "--silent-axis",
                                          "1",
                                          "--answer-on-attempt",
                                          "3",
                                          "--partial",
                                          "2",
                                          "--garble",
                                          "--stray-before-ack",
                                          "--delay",
                                          "40",
                                          "--hangup-after",
                                          "5",
                                          "--order-log",
                                          "/tmp/log",
                                          "-v",
                                          "--ready-file",
                                          "/tmp/r"},
                                         o);
  EXPECT_EQ(error, "");
  EXPECT_EQ(o.ptyLink, "/tmp/link");
  // -1 stands for no TCP port, because 0 is itself a valid port value, as shown below.
  EXPECT_EQ(o.tcpPort, -1);
  EXPECT_EQ(o.stateFile, "/tmp/s");
  EXPECT_EQ(o.versionText, "X V1.1.9");
  EXPECT_TRUE(o.pace);
  EXPECT_EQ(o.faults.silentAxis, 1);
  EXPECT_EQ(o.faults.answerOnAttempt, 3);
  EXPECT_EQ(o.faults.partialBytes, 2);
  EXPECT_TRUE(o.faults.garble);
  EXPECT_TRUE(o.faults.strayBeforeAck);
  EXPECT_EQ(o.delayMs, 40);
  EXPECT_EQ(o.hangupAfter, 5);
  EXPECT_EQ(o.orderLog, "/tmp/log");
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.readyFile, "/tmp/r");

  SimOptions tcp;
  EXPECT_EQ(ParseOptions({"--tcp", "0"}, tcp), "");
  EXPECT_EQ(tcp.tcpPort, 0);
  EXPECT_FALSE(tcp.faults.strayBeforeAck);
  EXPECT_FALSE(tcp.pace);
  // Without --version the default text kDefaultVersionText is used.
  EXPECT_EQ(tcp.versionText, std::string(kDefaultVersionText));
}

// Port 65536 is out of range, 2 is not an axis, the attempt count must be at least 1, the delay
// may not be negative, and flags refuse an =value.
TEST(SimOptions, RefusesBadCommandLines) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{}, "give exactly one of --pty LINK and --tcp PORT"},
      {{"--pty", "a", "--tcp", "1"}, "give exactly one of --pty LINK and --tcp PORT"},
      {{"--pty"}, "--pty needs a value"},
      {{"--pty", "a", "--colour"}, "unknown option '--colour'"},
      {{"--tcp", "65536"}, "bad value for --tcp: '65536'"},
      {{"--pty", "a", "--silent-axis", "2"}, "bad value for --silent-axis: '2'"},
      {{"--pty", "a", "--answer-on-attempt", "0"}, "bad value for --answer-on-attempt: '0'"},
      {{"--pty", "a", "--delay", "-5"}, "bad value for --delay: '-5'"},
      {{"--pty", "a", "--hangup-after=x"}, "bad value for --hangup-after: 'x'"},
      {{"--pty", "a", "--pace=1"}, "unknown option '--pace=1'"},
  };
  for (const auto& c : cases) {
    SimOptions o;
    EXPECT_EQ(ParseOptions(c.arguments, o), c.error);
  }
  SimOptions help;
  // --help is taken on its own and sets the help flag instead of asking for a link.
  EXPECT_EQ(ParseOptions({"--help"}, help), "") << "help needs no link";
  EXPECT_TRUE(help.help);
}

}  // namespace
}  // namespace zelt::sim
