// The simulator program end to end: a pty (or TCP port) opened with plain POSIX calls, the fault
// options, and a clean stop on a signal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/orders.h"
#include "sim/options.h"
#include "sim/parameter_memory.h"
#include "sim/state_file.h"
#include "support/sim_process.h"
#include "support/sim_wire.h"
#include "support/temp_folder.h"

namespace zelt::sim {
namespace {

using test::SimProcess;
using test::SimWire;
using test::TempFolder;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Unframed status queries for Alpha and Delta; each is answered by one status byte, 1 when idle.
const Bytes kStatusAlpha = {0xE0, link::StatusQuery};
const Bytes kStatusDelta = {0xE1, link::StatusQuery};

// The driver's end of the line.
class Line {
 public:
  // The Line owns fd and closes it on destruction. Declaring the move constructor deletes the
  // implicit copy, so each descriptor is closed only once.
  explicit Line(int fd) : fd_(fd) {}
  ~Line() {
    if (fd_ >= 0) ::close(fd_);
  }
  // O_NOCTTY keeps the pty from becoming the controlling terminal, and cfmakeraw turns off echo
  // and byte translation so that orders pass unchanged. If open fails, the Line holds -1 and
  // open() reports false.
  static Line OpenPty(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
      termios settings{};
      ::tcgetattr(fd, &settings);
      ::cfmakeraw(&settings);
      ::tcsetattr(fd, TCSANOW, &settings);
    }
    return Line(fd);
  }
  // Connects to the loopback address; htons and htonl give network byte order. If connect fails,
  // the socket is closed and the Line holds -1.
  static Line ConnectTcp(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return Line(-1);
    }
    return Line(fd);
  }
  Line(Line&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

  bool open() const { return fd_ >= 0; }

  // The bytes that came within `timeoutMs` (at most `count`).
  Bytes Exchange(const Bytes& order, size_t count, int timeoutMs = 3000) {
    // The whole order must go out in one write before the reply is read.
    EXPECT_EQ(::write(fd_, order.data(), order.size()), static_cast<ssize_t>(order.size()));
    return Read(count, timeoutMs);
  }

  // Reads until count bytes have come or the deadline passes, working out the remaining
  // milliseconds again each pass so the total wait stays within timeoutMs. Each read asks for no
  // more than is still missing, so bytes beyond count stay unread. A poll timeout ends the loop
  // quietly, and a read of 0 or less marks the line as hung up.
  Bytes Read(size_t count, int timeoutMs) {
    Bytes got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      uint8_t buffer[256];
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) {
        hungUp_ = true;
        break;
      }
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // True when the far end has gone (end of file, an error or a hang-up on the next read).
  bool HungUp(int timeoutMs) {
    // hungUp_ is never reset, so a hang-up seen by an earlier read also counts.
    Read(1, timeoutMs);
    return hungUp_;
  }

 private:
  int fd_;
  bool hungUp_ = false;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// lstat looks at the link itself rather than its target; a missing path gives false.
bool IsSymlink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(SimProcess, ServesThePtyAcrossReopensAndSavesOnInterrupt) {
  TempFolder folder;
  const std::string link = folder.path() + "/ttyZELT", state = folder.path() + "/state",
                    log = folder.path() + "/orders";
  SimProcess sim({"--pty", link, "--state", state, "--order-log", log}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  EXPECT_EQ(sim.StandardOutput(), "ready\n");
  // The simulator serves the pty through a symbolic link, and the ready text names the device the
  // link points to.
  ASSERT_TRUE(IsSymlink(link));
  char target[256] = {};
  ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(sim.ReadyText(), "pty " + std::string(target));

  {
    Line line = Line::OpenPty(link);
    ASSERT_TRUE(line.open());
    EXPECT_EQ(line.Exchange(kStatusAlpha, 1), Bytes{1});
    const Bytes version = line.Exchange(SimWire::Frame(1, {link::VersionQuery}), 15);
    ASSERT_EQ(version.size(), 15u);
    EXPECT_EQ(version[0], link::kAcknowledge);
    EXPECT_EQ(std::string(version.begin() + 1, version.end()), "ZELT32 V1.2.10");
    // Writes the long 0x1234 at Delta's address 16; it shows up in the saved state below.
    EXPECT_EQ(line.Exchange(SimWire::Frame(1, {link::MemoryLongWrite, 16, 0, 0, 0x12, 0x34}), 1),
              Bytes{link::kAcknowledge});
  }
  // The driver closes the port and opens it again.
  Line again = Line::OpenPty(link);
  ASSERT_TRUE(again.open());
  EXPECT_EQ(again.Exchange(kStatusDelta, 1), Bytes{1});
  // Delta refuses StopTracking, an order only Alpha takes.
  EXPECT_EQ(again.Exchange(SimWire::Frame(1, {link::StopTracking}), 1), Bytes{link::kRefused});

  // SIGINT ends the process with kExitOk, removes the link and the ready file, and writes the
  // state file.
  EXPECT_EQ(sim.Stop(SIGINT), kExitOk) << sim.ErrorOutput();
  EXPECT_FALSE(IsSymlink(link)) << "link removed at exit";
  EXPECT_NE(::access((folder.path() + "/sim-ready").c_str(), F_OK), 0) << "ready file removed";
  const auto saved = LoadState(state);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(ReadLong(saved->memory[1], address::kFastPointingRate), 0x1234u);

  std::istringstream lines(ReadWhole(log));
  std::vector<std::string> orders;
  // Drops the first field of each log line, leaving the axis, the order name and the arguments in
  // hex, so address 16 is logged as 10.
  for (std::string l; std::getline(lines, l);) orders.push_back(l.substr(l.find(' ') + 1));
  EXPECT_EQ(orders, (std::vector<std::string>{"0 StatusQuery", "1 VersionQuery",
                                              "1 MemoryLongWrite 10 00 00 12 34", "1 StatusQuery",
                                              "1 StopTracking"}));
}

TEST(SimProcess, SilentAxisAndAnswerOnTheThirdAttempt) {
  TempFolder folder;
  const std::string link = folder.path() + "/tty";
  SimProcess sim({"--pty", link, "--silent-axis", "1", "--answer-on-attempt", "3"}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  Line line = Line::OpenPty(link);
  ASSERT_TRUE(line.open());
  for (int attempt = 1; attempt <= 3; ++attempt)
    EXPECT_EQ(line.Exchange(kStatusDelta, 1, 200), Bytes{}) << "silent axis, attempt " << attempt;
  EXPECT_EQ(line.Exchange(kStatusAlpha, 1, 200), Bytes{});
  EXPECT_EQ(line.Exchange(kStatusAlpha, 1, 200), Bytes{});
  // Delta's three ignored orders do not count as attempts for Alpha; Alpha answers on its third
  // identical transmission.
  EXPECT_EQ(line.Exchange(kStatusAlpha, 1), Bytes{1}) << "third identical transmission";
  EXPECT_EQ(sim.Stop(SIGTERM), kExitOk);
}

TEST(SimProcess, HangsUpAfterTheGivenOrderCount) {
  TempFolder folder;
  const std::string link = folder.path() + "/tty";
  SimProcess sim({"--pty", link, "--hangup-after", "2"}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  Line line = Line::OpenPty(link);
  ASSERT_TRUE(line.open());
  EXPECT_EQ(line.Exchange(kStatusAlpha, 1), Bytes{1});
  EXPECT_EQ(line.Exchange(kStatusDelta, 1), Bytes{1});
  // After two orders the simulator closes the line and removes the link.
  EXPECT_TRUE(line.HungUp(3000));
  EXPECT_FALSE(IsSymlink(link));
  // WaitExit returns -1 while the process is still running after the hang-up.
  EXPECT_EQ(sim.WaitExit(100), -1) << "still running until told to stop";
  EXPECT_EQ(sim.Stop(SIGINT), kExitOk);
}

TEST(SimProcess, TcpClientsTakeTurns) {
  TempFolder folder;
  // Port 0 lets the system choose the port, and the ready text reports the one in use.
  SimProcess sim({"--tcp", "0", "--hangup-after", "1"}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  const std::string prefix = "tcp 127.0.0.1:";
  ASSERT_EQ(sim.ReadyText().rfind(prefix, 0), 0u) << sim.ReadyText();
  const int port = std::stoi(sim.ReadyText().substr(prefix.size()));
  // Each client is hung up after its one order, and the next client is then served.
  for (int client = 0; client < 2; ++client) {
    Line line = Line::ConnectTcp(port);
    ASSERT_TRUE(line.open());
    EXPECT_EQ(line.Exchange(kStatusAlpha, 1), Bytes{1}) << "client " << client;
    EXPECT_TRUE(line.HungUp(3000)) << "client " << client;
  }
  EXPECT_EQ(sim.Stop(SIGTERM), kExitOk);
}

TEST(SimProcess, DelayAndPaceHoldRepliesBack) {
  TempFolder folder;
  const std::string link = folder.path() + "/tty";
  SimProcess sim({"--pty", link, "--delay", "300", "--pace"}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  Line line = Line::OpenPty(link);
  ASSERT_TRUE(line.open());
  const auto start = Clock::now();
  const Bytes block = line.Exchange(SimWire::Frame(0, {link::ParameterBlockQuery}), 49, 5000);
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(block.size(), 49u);
  // Lower bounds only: the order's delay plus 48 byte times of 10 bits at 19200 baud.
  EXPECT_GE(elapsed, std::chrono::microseconds(300000 + 48 * 520));
  EXPECT_EQ(sim.Stop(SIGINT), kExitOk);
}

// Without a delay the reply to a 9-byte order with 48 data bytes cannot come before the order
// has gone down the line and the 49 reply bytes have come up it.
TEST(SimProcess, PaceRunsTheLineAtNineteenThousandTwoHundredBaudBothWays) {
  TempFolder folder;
  const std::string link = folder.path() + "/tty";
  SimProcess sim({"--pty", link, "--pace"}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  Line line = Line::OpenPty(link);
  ASSERT_TRUE(line.open());
  const auto start = Clock::now();
  EXPECT_EQ(line.Exchange(SimWire::Frame(0, {link::ParameterBlockQuery}), 49, 5000).size(), 49u);
  // 58 byte times of 520 µs, about 30.2 ms.
  EXPECT_GE(Clock::now() - start, std::chrono::microseconds((9 + 49) * 520));
  EXPECT_EQ(sim.Stop(SIGINT), kExitOk);
}

TEST(SimProcess, StrayByteBeforeTheMoveAcknowledge) {
  TempFolder folder;
  const std::string link = folder.path() + "/tty";
  SimProcess sim({"--pty", link, "--stray-before-ack"}, folder.path());
  ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
  Line line = Line::OpenPty(link);
  ASSERT_TRUE(line.open());
  EXPECT_EQ(line.Exchange(SimWire::Frame(1, {link::MoveSteps, 0, 0, 1, 0}), 2),
            (Bytes{kStrayByte, link::kAcknowledge}));
  // Two bytes are asked for but only the status byte comes, so the stray byte is sent only before
  // the move acknowledge.
  EXPECT_EQ(line.Exchange(kStatusDelta, 2, 300), Bytes{0}) << "moving, and no stray byte";
  EXPECT_EQ(sim.Stop(SIGINT), kExitOk);
}

// The setup dialog's writes, a PEC table byte and the parked state, read back by a simulator
// started again on the same state file.
TEST(SimProcess, StateFileKeepsMemoryAndTheParkedStateAcrossRestarts) {
  TempFolder folder;
  const std::string link = folder.path() + "/tty", state = folder.path() + "/state";
  {
    SimProcess sim({"--pty", link, "--state", state}, folder.path());
    ASSERT_TRUE(sim.WaitReady()) << sim.ErrorOutput();
    Line line = Line::OpenPty(link);
    ASSERT_TRUE(line.open());
    for (const Bytes& order : {SimWire::Frame(0, {link::MemoryByteWrite, 99, 0x5A, 0x3C}),
                               SimWire::Frame(1, {link::MemoryByteWrite, 21, 1}),
                               SimWire::Frame(0, {link::StopTracking})})
      EXPECT_EQ(line.Exchange(order, 1), Bytes{link::kAcknowledge});
    // SIGTERM also saves the state before exiting.
    EXPECT_EQ(sim.Stop(SIGTERM), kExitOk) << sim.ErrorOutput();
  }
  // A second process on the same link path and state file reads back what the first one saved.
  SimProcess again({"--pty", link, "--state", state}, folder.path());
  ASSERT_TRUE(again.WaitReady()) << again.ErrorOutput();
  Line line = Line::OpenPty(link);
  ASSERT_TRUE(line.open());
  EXPECT_EQ(line.Exchange(SimWire::Frame(0, {link::MemoryByteQuery, 99}), 2),
            (Bytes{link::kAcknowledge, 0x5A}));
  EXPECT_EQ(line.Exchange(SimWire::Frame(0, {link::MemoryByteQuery, 100}), 2),
            (Bytes{link::kAcknowledge, 0x3C}));
  const Bytes block = line.Exchange(SimWire::Frame(1, {link::ParameterBlockQuery}), 49);
  ASSERT_EQ(block.size(), 49u);
  // Block byte 22 is Delta's memory address 21.
  EXPECT_EQ(block[22], 1) << "Delta's direction byte";
  const Bytes tracking = line.Exchange(SimWire::Frame(0, {link::TrackingStateQuery}), 12);
  ASSERT_EQ(tracking.size(), 12u);
  EXPECT_EQ(tracking[11], 1) << "still parked";
  EXPECT_EQ(again.Stop(SIGINT), kExitOk);
}

TEST(SimProcess, RefusesACorruptStateFile) {
  TempFolder folder;
  const std::string state = folder.path() + "/state";
  // A state file cut short after the parked line.
  std::ofstream(state) << "zelt32-sim state 1\nparked 0\n";
  SimProcess sim({"--pty", folder.path() + "/tty", "--state", state}, folder.path());
  EXPECT_FALSE(sim.WaitReady());
  // The simulator never reports ready and exits with kExitStateFile, leaving the file as it was.
  EXPECT_EQ(sim.WaitExit(), kExitStateFile);
  EXPECT_NE(sim.ErrorOutput().find("The state file " + state + " is corrupt"), std::string::npos)
      << sim.ErrorOutput();
  EXPECT_EQ(ReadWhole(state), "zelt32-sim state 1\nparked 0\n") << "left as it was";
}

TEST(SimProcess, BadCommandLineAndHelp) {
  TempFolder folder;
  SimProcess bad({"--pty", folder.path() + "/tty", "--delay", "soon"}, folder.path());
  // A value that is not a number makes the process exit with kExitUsage and name the option.
  EXPECT_EQ(bad.WaitExit(), kExitUsage);
  EXPECT_NE(bad.ErrorOutput().find("bad value for --delay"), std::string::npos);
  SimProcess help({"--help"}, folder.path());
  EXPECT_EQ(help.WaitExit(), kExitOk);
  // --help prints HelpText to standard output and exits with kExitOk.
  EXPECT_EQ(help.StandardOutput(), HelpText());
}

}  // namespace
}  // namespace zelt::sim
