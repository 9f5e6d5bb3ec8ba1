// The Linux serial ports against real pseudo-terminals and a loopback converter. These tests
// wait on real time, with bounds far from the values they check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "link/commands.h"
#include "link/firmware_version.h"
#include "platform/posix/port_map.h"
#include "platform/serial_port.h"
#include "support/checks.h"
#include "support/link_fixture.h"
#include "support/pty_responder.h"

namespace zelt::platform {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Tests the Linux serial port layer against real pseudo-terminals and a loopback TCP listener
// standing in for a network converter. Port names reach devices through a folder of comN links:
// the fixture points the environment variable at a fresh temporary folder before any call and
// removes it afterwards. Each test opens a mapped port either directly through SystemSerialPorts
// or through a PortExchange built on it, then checks line settings, total read and write
// time-outs, purging, exclusive holding, the reason kept for a failed open, a vanished device and
// concurrent exchanges. Waits use the real steady clock, so bounds sit well away from the
// time-outs they check.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True once `count` bytes wait in the slave's input queue (bounded): the bytes written on the
// master side have crossed the pty.
bool BytesWaiting(const test::PtyResponder& pty, int count) {
  // FIONREAD counts bytes already queued on the slave side, so a test can be sure bytes written to
  // the master have arrived before it reopens or purges the port; checking too early would race
  // the pty.
  return test::SpinUntil([&] {
    int waiting = 0;
    return ioctl(pty.slaveFd(), FIONREAD, &waiting) == 0 && waiting >= count;
  });
}

// Answers like an idle controller: status 1, counters from a fixed count, framed orders
// acknowledged.
Bytes IdleController(std::span<const uint8_t> order) {
  // order[1] is the order byte after the address; 0xFF gets the idle status 1.
  if (order[1] == 0xFF) return {1};
  // Orders 0xF1..0xF4 each return one byte of a 32-bit count, lowest first: for address 0xE0 and
  // order 0xF1 the shift is 0 and the byte is 0x04, for 0xF4 the shift is 24 and the byte is 0x01.
  // Any other address counts 0xFFFFFF00, which reads back as -256.
  if (order[1] >= 0xF1 && order[1] <= 0xF4)
    return {static_cast<uint8_t>((order[0] == 0xE0 ? 0x01020304u : 0xFFFFFF00u) >>
                                 (8 * (order[1] - 0xF1)))};
  // A version reply is the acknowledge byte followed by the text; GetVersionAxes later takes its
  // sub-version 12 from it.
  if (order[1] == 'V') {
    const std::string text = "ZELT32 V1.1.12";
    Bytes reply = {6};
    reply.insert(reply.end(), text.begin(), text.end());
    return reply;
  }
  // Every other order, framed moves included, gets a lone acknowledge, which SendCommand returns
  // as the text "6".
  return {6};
}

class PosixPortsTest : public ::testing::Test {
 protected:
  PosixPortsTest() {
    // Overwrite is set so the per-test folder wins over any value already in the environment; the
    // port layer looks the variable up when called, as the test that unsets it shows.
    setenv("ZELT32_PORTS_DIR", map.path().c_str(), 1);
    parts.log.SetEnabled(false);
  }
  ~PosixPortsTest() override { unsetenv("ZELT32_PORTS_DIR"); }

  // A symlink need not resolve, so a target can be a device, a missing path or a "tcp:host:port"
  // string that the port layer reads from the link itself.
  void MapPort(int n, const std::string& target) {
    std::filesystem::create_symlink(target, map.path() + "/com" + std::to_string(n));
  }

  // Opens through the seam with total time-outs.
  SerialHandle OpenWith(const std::string& name, uint32_t readMs, uint32_t writeMs) {
    // Open returns 0 on failure; time-outs are only set on a handle that opened, and only the
    // total constants are given, the other fields staying at their defaults.
    const SerialHandle h = ports.Open(name);
    PortTimeouts t;
    t.readTotalConstant = readMs;
    t.writeTotalConstant = writeMs;
    if (h) {
      EXPECT_TRUE(ports.SetTimeouts(h, t));
    }
    return h;
  }

  test::TempFolder map;
  SerialPorts& ports = SystemSerialPorts();
  test::LinkParts parts;  // its scripted port is not used here
  // Built from parts, which is declared earlier and therefore constructed first; reordering these
  // members would hand the exchange unconstructed clock, log and settings.
  link::PortExchange link{ports, parts.clock, parts.log, parts.settings};
};

// Accepted names are COMn or \\.\COMn in either case, with n from 1 to 255, no leading zero and
// nothing after the digits.
TEST(PortMapTest, DeviceNamesToComNumbers) {
  const std::pair<const char*, int> cases[] = {
      {"COM1", 1}, {"COM9", 9},   {"\\\\.\\COM10", 10}, {"\\\\.\\com255", 255}, {"COM256", -1},
      {"COM", -1}, {"COM07", -1}, {"LPT1", -1},         {"COM1x", -1},          {"/dev/ttyS0", -1},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(posix::ComNumber(name), number) << name;
}

// Entries are listed whether or not their target exists, ordered by number rather than by text (12
// after 7), and appended after what the vector already holds; names that are not comN, or out of
// range like com300, are left out.
TEST_F(PosixPortsTest, ListsTheMapEntriesByNumber) {
  MapPort(12, "/dev/null");
  MapPort(3, "tcp:127.0.0.1:9");
  MapPort(7, "/nowhere");
  std::filesystem::create_symlink("/dev/null", map.path() + "/printer");
  std::filesystem::create_symlink("/dev/null", map.path() + "/com300");
  std::vector<std::string> names = {"keep"};
  ports.ListPorts(names);
  EXPECT_EQ(names, (std::vector<std::string>{"keep", "COM3", "COM7", "COM12"}));

  std::vector<std::string> list;
  // ListComPorts gives the same entries as bare numbers.
  link.ListComPorts(list);
  EXPECT_EQ(list, (std::vector<std::string>{"3", "7", "12"}));
}

TEST_F(PosixPortsTest, MissingPortsDoNotOpen) {
  // Each kind of unusable entry must fail to open with 0: a link to a missing path, a TCP target
  // nobody listens on, a TCP target without a port, no entry at all, and a name that is not a COM
  // port.
  MapPort(10, map.path() + "/gone");
  MapPort(11, "tcp:127.0.0.1:1");  // nothing listens there
  MapPort(12, "tcp:no-port-here");
  for (const char* name : {"COM9", "\\\\.\\COM10", "\\\\.\\COM11", "\\\\.\\COM12", "LPT1"})
    EXPECT_EQ(ports.Open(name), 0u) << name;
  // Without the variable the folder falls back under HOME; a folder that does not exist lists as
  // empty rather than failing.
  unsetenv("ZELT32_PORTS_DIR");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", map.path().c_str(), 1);  // the default folder under it does not exist
  EXPECT_EQ(posix::PortsFolder(), map.path() + "/.config/ZELT32/ports");
  std::vector<std::string> names;
  ports.ListPorts(names);
  EXPECT_TRUE(names.empty());
  setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(PosixPortsTest, OpenSetsARawControllerLine) {
  test::PtyResponder pty;
  MapPort(5, pty.slavePath());
  // A line in cooked mode with flow control, as a previous user may have left it.
  termios cooked{};
  tcgetattr(pty.slaveFd(), &cooked);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_iflag |= ICRNL | IXON | IXOFF;
  cooked.c_oflag |= OPOST;
  cooked.c_cflag |= CRTSCTS | PARENB | CSTOPB;
  // 9600 baud is set so the check below shows that opening sets 19200 itself rather than
  // inheriting the line's speed.
  cfsetospeed(&cooked, B9600);
  cfsetispeed(&cooked, B9600);
  tcsetattr(pty.slaveFd(), TCSANOW, &cooked);

  SerialHandle h = 0;
  ASSERT_TRUE(link.OpenPort(5, h));
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  // Raw mode: no line editing, echo or signal characters, so every byte of a binary reply reaches
  // the reader unchanged.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  LineConfig line;
  // The seam reports the same settings back in its own terms: 19200 baud, 8 data bits, no parity,
  // one stop bit, binary only.
  ASSERT_TRUE(ports.GetLineConfig(h, line));
  EXPECT_EQ(line.baudRate, 19200u);
  EXPECT_EQ(line.dataBits, 8);
  EXPECT_EQ(line.parity, Parity::None);
  EXPECT_EQ(line.stopBits, StopBits::One);
  EXPECT_EQ(line.flags, line_flag::kBinary);
  link.CloseCom(h);
}

TEST_F(PosixPortsTest, ExchangesWithAControllerOnAPty) {
  test::PtyResponder pty(IdleController);
  MapPort(5, pty.slavePath());
  SerialHandle h = 0;
  ASSERT_TRUE(link.OpenPort(5, h));
  link.PurgeCom(h);
  EXPECT_EQ(link::DeviceReady(link, h, 0), 1);
  int32_t alpha = 0, delta = 0;
  // 0 is success; alpha gets the 0xE0 count and delta the other address's count, 0xFFFFFF00 as a
  // signed -256.
  EXPECT_EQ(link::ReadAlphaDeltaEncoder(link, h, alpha, delta), 0);
  EXPECT_EQ(alpha, 0x01020304);
  EXPECT_EQ(delta, -256);
  std::string reply;
  EXPECT_TRUE(link::SendCommand(link, h, link::framed::MoveSteps(-300), 1, reply));
  EXPECT_EQ(reply, "6");
  link.CloseCom(h);

  uint8_t mj = 0, mn = 0, sub = 0;
  // GetVersionAxes opens port 5 by number itself, which is why the handle above was closed first.
  EXPECT_TRUE(link::GetVersionAxes(link, 5, 1, mj, mn, sub));
  EXPECT_EQ(sub, 12);
}

// A reply that comes after its reader gave up and closed the port (a controller answering
// late) must not answer the first order of the next connection.
TEST_F(PosixPortsTest, AReopenedPortHoldsNoByteFromBefore) {
  test::PtyResponder pty;
  MapPort(6, pty.slavePath());
  SerialHandle h = OpenWith("COM6", 300, 300);
  ASSERT_NE(h, 0u);
  ports.Close(h);
  const uint8_t late[2] = {0x06, 0x01};
  // Bytes written to the master while nobody holds the slave stay queued on it; BytesWaiting
  // proves they arrived, so the reopen below is what has to discard them.
  ASSERT_EQ(write(pty.masterFd(), late, 2), 2);
  ASSERT_TRUE(BytesWaiting(pty, 2));
  h = OpenWith("COM6", 300, 300);
  ASSERT_NE(h, 0u);
  std::array<uint8_t, 2> buffer{};
  uint32_t done = 0;
  EXPECT_TRUE(ports.Read(h, buffer.data(), 2, done));
  // A read that times out still succeeds, with nothing read, after the 300 ms total.
  EXPECT_EQ(done, 0u);
  ports.Close(h);
}

TEST_F(PosixPortsTest, ReadTimeOutIsATotalAndGapsAreNotTimed) {
  test::PtyResponder pty;
  MapPort(5, pty.slavePath());
  SerialHandle h = OpenWith("COM5", 600, 500);
  ASSERT_NE(h, 0u);
  LineConfig line{19200, 8, Parity::None, StopBits::One, line_flag::kBinary};
  ASSERT_TRUE(ports.SetLineConfig(h, line));
  std::array<uint8_t, 4> buffer{};
  uint32_t done = 0;

  // Silence: the read ends at the total time-out with nothing.
  auto start = Clock::now();
  EXPECT_TRUE(ports.Read(h, buffer.data(), 1, done));
  EXPECT_EQ(done, 0u);
  // 550 leaves 50 ms of slack under the 600 ms total; returning much earlier would mean the read
  // stopped before its total.
  EXPECT_GE(MsSince(start), 550);

  // Bytes 300 ms apart arrive in one read (no gap time-out); a short reply ends at the total.
  std::thread late([&] {
    const uint8_t a = 0x11, b = 0x22;
    EXPECT_EQ(write(pty.masterFd(), &a, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(write(pty.masterFd(), &b, 1), 1);
  });
  start = Clock::now();
  EXPECT_TRUE(ports.Read(h, buffer.data(), 3, done));
  late.join();
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(buffer[0], 0x11);
  EXPECT_EQ(buffer[1], 0x22);
  EXPECT_GE(MsSince(start), 550);

  // A complete reply returns at once, well before the total.
  PortTimeouts longWait;
  // With a 5 s total, a reply already complete must return at once; 2500 ms is far above any real
  // delay and far below the total.
  longWait.readTotalConstant = 5000;
  ASSERT_TRUE(ports.SetTimeouts(h, longWait));
  const uint8_t reply[2] = {0x06, 0x01};
  ASSERT_EQ(write(pty.masterFd(), reply, 2), 2);
  start = Clock::now();
  EXPECT_TRUE(ports.Read(h, buffer.data(), 2, done));
  EXPECT_EQ(done, 2u);
  EXPECT_LT(MsSince(start), 2500);
  ports.Close(h);
}

TEST_F(PosixPortsTest, WriteTimeOutBoundsAStalledLine) {
  test::PtyResponder pty;  // nobody reads the master: the line's buffers fill up
  MapPort(5, pty.slavePath());
  SerialHandle h = OpenWith("COM5", 100, 300);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(ports.SetLineConfig(h, {19200, 8, Parity::None, StopBits::One, line_flag::kBinary}));
  // One mebibyte cannot fit in the pty's buffers while the master is never read, so the write
  // stalls and must stop at its 300 ms total having written only part of the block.
  const Bytes block(1 << 20, 0x55);
  uint32_t done = 0;
  const auto start = Clock::now();
  ports.Write(h, block.data(), static_cast<uint32_t>(block.size()), done);
  EXPECT_GT(done, 0u);
  EXPECT_LT(done, block.size());
  EXPECT_GE(MsSince(start), 250);
  EXPECT_LT(MsSince(start), 5000);
  ports.Close(h);
}

TEST_F(PosixPortsTest, PurgeDiscardsInputAndFlushReturns) {
  test::PtyResponder pty;
  MapPort(5, pty.slavePath());
  SerialHandle h = OpenWith("COM5", 200, 200);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(ports.SetLineConfig(h, {19200, 8, Parity::None, StopBits::One, line_flag::kBinary}));
  const uint8_t stale[3] = {1, 2, 3};
  ASSERT_EQ(write(pty.masterFd(), stale, 3), 3);
  ASSERT_TRUE(BytesWaiting(pty, 3));
  // FlushOutput touches only output, so one of the three stale bytes is still read; Purge then
  // drops the other two and the next read gets nothing after its 200 ms total.
  EXPECT_TRUE(ports.FlushOutput(h));  // leaves the input alone
  uint8_t b = 0;
  uint32_t done = 0;
  ports.Read(h, &b, 1, done);
  EXPECT_EQ(done, 1u);
  EXPECT_TRUE(ports.Purge(h));
  ports.Read(h, &b, 1, done);
  EXPECT_EQ(done, 0u);
  ports.Close(h);
}

TEST_F(PosixPortsTest, APortIsHeldExclusively) {
  test::PtyResponder pty;
  MapPort(5, pty.slavePath());
  MapPort(6, pty.slavePath());  // another name of the same device
  const SerialHandle h = ports.Open("COM5");
  ASSERT_NE(h, 0u);
  // A second open fails under both names, since both links lead to the same device.
  EXPECT_EQ(ports.Open("COM5"), 0u);
  EXPECT_EQ(ports.Open("COM6"), 0u);

  // Another process takes the device's lock the same way, and finds it held.
  const int other = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  // flock locks belong to each open file description, so this descriptor conflicts with the port's
  // lock even though it is in the same process.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  int exclusive = 0;
  ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);

  ports.Close(h);
  // Closing the port clears both the exclusive flag and the flock, so the device can be locked
  // and, after unlocking, opened again under its other name.
  EXPECT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  flock(other, LOCK_UN);
  close(other);

  const SerialHandle again = ports.Open("\\\\.\\COM6");
  EXPECT_NE(again, 0u);
  ports.Close(again);
}

TEST_F(PosixPortsTest, APortThatDoesNotOpenKeepsTheSystemsReason) {
  test::PtyResponder pty;
  MapPort(5, pty.slavePath());
  MapPort(6, pty.slavePath());
  MapPort(7, map.path() + "/gone");
  const SerialHandle held = ports.Open("COM5");
  ASSERT_NE(held, 0u);
  EXPECT_EQ(ports.LastOpenError().fault, OpenFault::None);

  // Every failed open must also keep a nonzero system error code alongside its fault.
  const std::pair<const char*, OpenFault> cases[] = {
      {"COM5", OpenFault::Busy},     // held by this process
      {"COM6", OpenFault::Busy},     // the same device under another name
      {"COM7", OpenFault::Missing},  // a map entry to no device
      {"COM8", OpenFault::Missing},  // no map entry
      {"LPT1", OpenFault::Missing},
  };
  for (const auto& [name, fault] : cases) {
    EXPECT_EQ(ports.Open(name), 0u) << name;
    EXPECT_EQ(ports.LastOpenError().fault, fault) << name;
    EXPECT_NE(ports.LastOpenError().systemCode, 0) << name;
  }

  // Held by another process: its flock is on the device.
  ports.Close(held);
  const int other = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  // Another holder's flock alone is enough for the open to report Busy.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(ports.Open("COM5"), 0u);
  EXPECT_EQ(ports.LastOpenError().fault, OpenFault::Busy);
  // The reason is the calling thread's own: another thread's opening does not change it.
  std::thread([&] {
    const SerialHandle h = ports.Open("COM7");
    EXPECT_EQ(h, 0u);
  }).join();
  EXPECT_EQ(ports.LastOpenError().fault, OpenFault::Busy);
  uint8_t mj = 0, mn = 0, sub = 0;
  EXPECT_FALSE(link::GetVersionAxes(link, 5, 0, mj, mn, sub));
  // The exchange reports the same reason as the port layer beneath it.
  EXPECT_EQ(link.LastOpenError().fault, OpenFault::Busy);
  close(other);
  const SerialHandle again = ports.Open("COM5");
  EXPECT_NE(again, 0u);
  // A successful open resets the reason to None.
  EXPECT_EQ(ports.LastOpenError().fault, OpenFault::None);
  ports.Close(again);
}

TEST_F(PosixPortsTest, ADeviceWithoutPermissionIsRefused) {
  // Root passes every permission bit, but not a file the kernel opens for reading only.
  std::string device = map.path() + "/no-access";
  {
    std::FILE* f = std::fopen(device.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // With no permission bits, an ordinary user cannot open the file; root ignores those bits, so
  // the test falls back to a read-only kernel file that refuses a read-write open even for root.
  chmod(device.c_str(), 0);
  if (geteuid() == 0) device = "/sys/kernel/notes";
  // Skipped where that file does not exist, since no device would refuse the open.
  if (access(device.c_str(), F_OK) != 0) GTEST_SKIP() << "no device refusing " << device;
  MapPort(4, device);
  EXPECT_EQ(ports.Open("COM4"), 0u);
  EXPECT_EQ(ports.LastOpenError().fault, OpenFault::Denied);
  EXPECT_EQ(ports.LastOpenError().systemCode, EACCES);
}

TEST_F(PosixPortsTest, AVanishedDeviceReadsAsSilenceWithoutWaiting) {
  test::PtyResponder pty(IdleController);
  MapPort(5, pty.slavePath());
  // Long time-outs make any real wait stand out against the 3 s bound below.
  parts.settings.readTimeoutMs = 4000;
  parts.settings.writeTimeoutMs = 4000;
  SerialHandle h = 0;
  ASSERT_TRUE(link.OpenPort(5, h));
  EXPECT_EQ(link::DeviceReady(link, h, 0), 1);

  // Closing the master hangs up the slave, so reads end at once instead of waiting out their
  // time-out.
  pty.CloseMaster();
  const auto start = Clock::now();
  EXPECT_EQ(link::DeviceReady(link, h, 0), -1);  // nine attempts
  int32_t alpha = 0, delta = 0;
  EXPECT_EQ(link::ReadAlphaDeltaEncoder(link, h, alpha, delta), -1);
  EXPECT_LT(MsSince(start), 3000);  // one time-out would already be 4 s
  uint32_t done = 7;
  const uint8_t order[2] = {0xE0, 0xFF};
  // The failed write resets done from 7 to 0.
  EXPECT_FALSE(ports.Write(h, order, 2, done));
  EXPECT_EQ(done, 0u);
  link.CloseCom(h);
}

class Listener {
 public:
  Listener() {
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back for
    // Target.
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  // The port's connection completes through the listen backlog, so Accept can be called after
  // OpenPort has returned.
  int Accept() { return accept(fd_, nullptr, nullptr); }
  std::string Target() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST_F(PosixPortsTest, ConverterEntryOverLoopback) {
  Listener listener;
  MapPort(8, listener.Target());
  parts.settings.readTimeoutMs = 500;
  SerialHandle h = 0;
  ASSERT_TRUE(link.OpenPort(8, h));
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ports.Open("COM8"), 0u);  // held

  std::thread controller([&] {
    uint8_t order[2];
    ASSERT_EQ(recv(peer, order, 2, MSG_WAITALL), 2);
    const uint8_t ready = 1;
    send(peer, &ready, 1, 0);
    ASSERT_EQ(recv(peer, order, 2, MSG_WAITALL), 2);  // then silence
  });
  EXPECT_EQ(link::DeviceReady(link, h, 0), 1);
  auto start = Clock::now();
  std::array<uint8_t, 1> received{};
  const std::array<uint8_t, 2> status = {0xE0, 0xFF};
  uint32_t written = 0, countRead = 0;
  ports.Write(h, status.data(), 2, written);
  ports.Read(h, received.data(), 1, countRead);
  EXPECT_EQ(countRead, 0u);
  // With no reply the read ends at the 500 ms read time-out, checked with 50 ms of slack.
  EXPECT_GE(MsSince(start), 450);
  controller.join();

  // Once the peer closes, the socket reads end-of-stream, so the exchange gives up well before its
  // three attempts of 500 ms would.
  close(peer);  // the converter goes away
  start = Clock::now();
  link.FlushWriteRead(h, status, 2, written, received, 1, countRead);
  EXPECT_EQ(countRead, 0u);
  EXPECT_LT(MsSince(start), 1000);  // three attempts of 500 ms would be 1.5 s
  link.CloseCom(h);
}

// Two threads exchanging on one real port each get the reply to their own order.
TEST_F(PosixPortsTest, ConcurrentExchangesOnAPtyKeepTheirReplies) {
  // The reply is the address XOR the order byte, so each thread can tell its own reply: with order
  // 0xF3, address 0xE0 expects 0x13 and 0xE1 expects 0x12.
  test::PtyResponder pty([](std::span<const uint8_t> order) {
    return Bytes{static_cast<uint8_t>(order[0] ^ order[1])};
  });
  MapPort(5, pty.slavePath());
  SerialHandle h = 0;
  ASSERT_TRUE(link.OpenPort(5, h));
  std::atomic<int> wrong{0};
  auto worker = [&](uint8_t address) {
    for (int i = 0; i < 100; ++i) {
      const std::array<uint8_t, 2> sent = {address, static_cast<uint8_t>(0xF0 | (i & 0x0F))};
      std::array<uint8_t, 1> received{};
      uint32_t written = 0, countRead = 0;
      // A reply only matches if FlushWriteRead keeps each write and its read together; another
      // thread's order slipping in between would hand one thread the other's reply.
      link.FlushWriteRead(h, sent, 2, written, received, 1, countRead);
      if (countRead != 1 || received[0] != (sent[0] ^ sent[1])) ++wrong;
    }
  };
  std::thread a(worker, 0xE0), b(worker, 0xE1);
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
  link.CloseCom(h);
}

}  // namespace
}  // namespace zelt::platform
