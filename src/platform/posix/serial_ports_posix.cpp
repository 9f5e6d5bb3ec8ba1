// COM ports on Linux through the port map (platform/posix/port_map.h). A port is held
// exclusively as a Windows COM device is: an in-process registry of open devices, flock() on the
// device against other processes, and TIOCEXCL against opens that ignore locks (root bypasses
// it). Converter entries are exclusive within the process; across processes the converter
// itself decides whether it takes a second connection.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/posix/fd_transfer.h"
#include "platform/posix/open_fault.h"
#include "platform/posix/port_map.h"
#include "platform/posix/tcp_connect.h"
#include "platform/posix/tty_line.h"
#include "platform/serial_port.h"

namespace zelt::platform {
namespace {

using posix::Stream;

constexpr int kConnectTimeoutMs = 2000;
constexpr int64_t kUntimedFlushMs = 5000;  // output drain bound when no write time-out is set
constexpr size_t kMaxDiscard = 1 << 16;    // input a purge throws away at most, per call

// The calling thread's last Open, as errno is the calling thread's.
thread_local OpenError lastOpenError;

// Records why the Open under way fails; returns the null port it gives back.
std::nullptr_t Refused(int code) {
  lastOpenError = {posix::OpenFaultOfErrno(code), code};
  return nullptr;
}

// Identities of the devices this process holds open.
class OpenDevices {
 public:
  bool Claim(const std::string& key) {
    std::lock_guard<std::mutex> g(lock_);
    return keys_.insert(key).second;
  }
  void Release(const std::string& key) {
    std::lock_guard<std::mutex> g(lock_);
    keys_.erase(key);
  }

 private:
  std::mutex lock_;
  std::set<std::string> keys_;
};

class Port {
 public:
  Port(int fd, Stream stream, std::string key, OpenDevices& devices)
      : fd_(fd), stream_(stream), key_(std::move(key)), devices_(devices) {}
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  ~Port() {
    if (stream_ == Stream::Tty) ioctl(fd_, TIOCNXCL);
    close(fd_);  // also drops the flock
    devices_.Release(key_);
  }

  int fd() const { return fd_; }
  Stream stream() const { return stream_; }

  PortTimeouts timeouts() const {
    std::lock_guard<std::mutex> g(lock_);
    return timeouts_;
  }
  void set_timeouts(const PortTimeouts& t) {
    std::lock_guard<std::mutex> g(lock_);
    timeouts_ = t;
  }
  // A converter carries bytes only: its line settings are kept to be read back.
  LineConfig socketLine() const {
    std::lock_guard<std::mutex> g(lock_);
    return socketLine_;
  }
  void set_socketLine(const LineConfig& c) {
    std::lock_guard<std::mutex> g(lock_);
    socketLine_ = c;
  }

 private:
  const int fd_;
  const Stream stream_;
  const std::string key_;
  OpenDevices& devices_;
  mutable std::mutex lock_;
  PortTimeouts timeouts_{};
  LineConfig socketLine_{19200, 8, Parity::None, StopBits::One, line_flag::kBinary};
};

// Total milliseconds of a transfer of `count` bytes; kNoLimit when nothing bounds it.
int64_t TotalMs(uint32_t multiplier, uint32_t constant, uint32_t count) {
  if (multiplier == 0 && constant == 0) return posix::kNoLimit;
  return static_cast<int64_t>(multiplier) * count + constant;
}

class PosixSerialPorts final : public SerialPorts {
 public:
  // An empty folder: the process's port map (posix::PortsFolder), looked up at each use.
  explicit PosixSerialPorts(std::string folder = {}) : folder_(std::move(folder)) {}

  void ListPorts(std::vector<std::string>& names) override {
    for (int n : posix::ListEntries(Folder())) names.push_back("COM" + std::to_string(n));
  }

  SerialHandle Open(const std::string& deviceName) override {
    lastOpenError = {};
    const int number = posix::ComNumber(deviceName);
    const auto entry = number < 0 ? std::nullopt : posix::ReadEntry(Folder(), number);
    // A name that is no COM port, or a port the map does not list, is no such port.
    if (!entry) {
      Refused(ENOENT);
      return 0;
    }
    std::shared_ptr<Port> port = entry->tcp ? OpenConverter(*entry) : OpenTty(*entry);
    if (!port) return 0;
    std::lock_guard<std::mutex> g(lock_);
    const SerialHandle handle = nextHandle_++;
    ports_[handle] = std::move(port);
    return handle;
  }

  OpenError LastOpenError() const override { return lastOpenError; }

  void Close(SerialHandle handle) override {
    std::shared_ptr<Port> port;  // released outside the table's lock
    std::lock_guard<std::mutex> g(lock_);
    if (auto it = ports_.find(handle); it != ports_.end()) {
      port = std::move(it->second);
      ports_.erase(it);
    }
  }

  bool GetLineConfig(SerialHandle handle, LineConfig& config) override {
    const auto port = Find(handle);
    if (!port) return false;
    if (port->stream() == Stream::Socket) {
      config = port->socketLine();
      return true;
    }
    return posix::ReadTtyLine(port->fd(), config);
  }

  bool SetLineConfig(SerialHandle handle, const LineConfig& config) override {
    const auto port = Find(handle);
    if (!port) return false;
    if (port->stream() == Stream::Socket) {
      port->set_socketLine(config);
      return true;
    }
    return posix::WriteTtyLine(port->fd(), config);
  }

  bool WatchReceivedCharacters(SerialHandle handle) override { return Find(handle) != nullptr; }

  bool SetTimeouts(SerialHandle handle, const PortTimeouts& timeouts) override {
    const auto port = Find(handle);
    if (!port) return false;
    port->set_timeouts(timeouts);
    return true;
  }

  bool Purge(SerialHandle handle) override {
    const auto port = Find(handle);
    if (!port) return false;
    if (port->stream() == Stream::Tty) return tcflush(port->fd(), TCIOFLUSH) == 0;
    uint8_t sink[512];
    for (size_t discarded = 0; discarded < kMaxDiscard;) {
      const ssize_t n = recv(port->fd(), sink, sizeof sink, MSG_DONTWAIT);
      if (n <= 0) break;
      discarded += static_cast<size_t>(n);
    }
    return true;
  }

  bool FlushOutput(SerialHandle handle) override {
    const auto port = Find(handle);
    if (!port) return false;
    if (port->stream() == Stream::Socket) return true;  // TCP_NODELAY: nothing is held back
    const PortTimeouts t = port->timeouts();
    const int64_t bound = t.writeTotalConstant ? t.writeTotalConstant : kUntimedFlushMs;
    const int64_t deadline = posix::MonotonicMs() + bound;
    for (;;) {
      const int pending = posix::PendingOutput(port->fd());
      if (pending == 0) return true;
      if (pending < 0) return false;
      const int64_t left = deadline - posix::MonotonicMs();
      if (left <= 0) return false;
      // About the time the pending bytes take on the line at 19200 baud, at least 1 ms.
      const int64_t wait = std::clamp<int64_t>(pending / 2, 1, left);
      poll(nullptr, 0, static_cast<int>(wait));
    }
  }

  bool Write(SerialHandle handle, const uint8_t* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    const auto port = Find(handle);
    if (!port) return false;
    const PortTimeouts t = port->timeouts();
    bool failed = false;
    done = posix::WriteWithin(port->fd(), port->stream(), bytes, count,
                              TotalMs(t.writeTotalMultiplier, t.writeTotalConstant, count), failed);
    return !failed;
  }

  bool Read(SerialHandle handle, uint8_t* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    const auto port = Find(handle);
    if (!port) return false;
    const PortTimeouts t = port->timeouts();
    int64_t total = TotalMs(t.readTotalMultiplier, t.readTotalConstant, count);
    if (t.readInterval == UINT32_MAX && total == posix::kNoLimit) total = 0;  // what is there
    done = posix::ReadWithin(port->fd(), port->stream(), bytes, count, total);
    return true;
  }

  uint32_t InputWaiting(SerialHandle handle) override {
    const auto port = Find(handle);
    if (!port) return 0;
    int waiting = 0;
    if (ioctl(port->fd(), FIONREAD, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<uint32_t>(waiting);
  }

 private:
  std::string Folder() const { return folder_.empty() ? posix::PortsFolder() : folder_; }

  std::shared_ptr<Port> Find(SerialHandle handle) {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = ports_.find(handle);
    return it == ports_.end() ? nullptr : it->second;
  }

  std::shared_ptr<Port> OpenTty(const posix::MapEntry& entry) {
    struct stat info {};
    if (stat(entry.path.c_str(), &info) != 0) return Refused(errno);
    const std::string key = S_ISCHR(info.st_mode) ? "dev:" + std::to_string(info.st_rdev)
                                                  : "file:" + std::to_string(info.st_dev) + ":" +
                                                        std::to_string(info.st_ino);
    if (!devices_.Claim(key)) return Refused(EBUSY);
    // Non-blocking: the open does not wait for a carrier, and transfers wait in poll().
    const int fd = open(entry.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int refusal = errno;
      devices_.Release(key);
      return Refused(refusal);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      devices_.Release(key);
      return Refused(EWOULDBLOCK);
    }
    ioctl(fd, TIOCEXCL);
    // A port opens with empty buffers, as a COM port does: a late reply that came after the
    // last owner gave up and closed would otherwise answer the first order of the next one.
    tcflush(fd, TCIOFLUSH);
    return std::make_shared<Port>(fd, Stream::Tty, key, devices_);
  }

  std::shared_ptr<Port> OpenConverter(const posix::MapEntry& entry) {
    const std::string key = "tcp:" + entry.host + ":" + entry.port;
    if (!devices_.Claim(key)) return Refused(EBUSY);
    errno = 0;
    const int fd = posix::ConnectTcp(entry.host, entry.port, kConnectTimeoutMs);
    if (fd < 0) {
      // A converter that does not answer in time leaves no errno of its own.
      const int refusal = errno != 0 ? errno : ETIMEDOUT;
      devices_.Release(key);
      return Refused(refusal);
    }
    return std::make_shared<Port>(fd, Stream::Socket, key, devices_);
  }

  std::string folder_;
  OpenDevices devices_;  // outlives every Port: ports_ is destroyed first
  std::mutex lock_;
  std::map<SerialHandle, std::shared_ptr<Port>> ports_;
  SerialHandle nextHandle_ = 1;
};

}  // namespace

SerialPorts& SystemSerialPorts() {
  static PosixSerialPorts ports;
  return ports;
}

std::unique_ptr<SerialPorts> posix::FolderSerialPorts(const std::string& folder) {
  return std::make_unique<PosixSerialPorts>(folder);
}

}  // namespace zelt::platform
