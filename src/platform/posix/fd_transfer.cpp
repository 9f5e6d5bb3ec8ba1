#include "platform/posix/fd_transfer.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace zelt::platform::posix {
namespace {

int64_t DeadlineAfter(int64_t totalMs) {
  return totalMs == kNoLimit ? kNoLimit : MonotonicMs() + std::max<int64_t>(totalMs, 0);
}

// Milliseconds left for poll(): -1 without limit, 0 when the time is up.
int Remaining(int64_t deadline) {
  if (deadline == kNoLimit) return -1;
  return static_cast<int>(std::clamp<int64_t>(deadline - MonotonicMs(), 0, INT_MAX));
}

bool WouldBlock(ssize_t result) {
  return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t ReadWithin(int fd, Stream stream, uint8_t* bytes, uint32_t count, int64_t totalMs) {
  const int64_t deadline = DeadlineAfter(totalMs);
  uint32_t done = 0;
  // Set when poll() reported the descriptor readable or hung up: a read that then brings
  // nothing means the device has gone (a hung-up tty reads 0 forever), so stop.
  bool signalled = false;
  while (done < count) {
    const ssize_t n = stream == Stream::Socket ? recv(fd, bytes + done, count - done, MSG_DONTWAIT)
                                               : read(fd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
      signalled = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A raw tty with no byte waiting reads 0; a socket reads 0 only at the end of the stream.
    const bool nothingYet = WouldBlock(n) || (n == 0 && stream == Stream::Tty);
    if (!nothingYet || signalled) break;
    const int wait = Remaining(deadline);
    if (wait == 0) break;
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    signalled = true;
  }
  return done;
}

uint32_t WriteWithin(int fd, Stream stream, const uint8_t* bytes, uint32_t count, int64_t totalMs,
                     bool& failed) {
  const int64_t deadline = DeadlineAfter(totalMs);
  uint32_t done = 0;
  failed = false;
  bool signalled = false;
  while (done < count) {
    const ssize_t n = stream == Stream::Socket
                          ? send(fd, bytes + done, count - done, MSG_DONTWAIT | MSG_NOSIGNAL)
                          : write(fd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
      signalled = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (!WouldBlock(n) || signalled) {
      failed = true;
      break;
    }
    const int wait = Remaining(deadline);
    if (wait == 0) break;
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))) {
      failed = true;
      break;
    }
    if (r == 0) break;
    signalled = true;
  }
  return done;
}

}  // namespace zelt::platform::posix
