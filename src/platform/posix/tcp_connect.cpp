/*
 * Opens a TCP connection to a converter by trying each resolved address in turn. All attempts
 * share one deadline, and each uses a non-blocking connect that is waited out with poll.
 */
#include "platform/posix/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/fd_transfer.h"

namespace zelt::platform::posix {
namespace {

// A non-blocking connect that reports EINPROGRESS finishes when the socket becomes writable.
// SO_ERROR then tells success from refusal. EINTR restarts the wait with the time that is left.
bool Connected(int fd, const addrinfo& address, int64_t deadline) {
  if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  for (;;) {
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
}

}  // namespace

int ConnectTcp(const std::string& host, const std::string& port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV requires the port to be digits, so a service name fails resolution.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0) return -1;
  // The deadline covers all addresses together. With 2000 ms and a first address that takes 1500
  // ms to fail, the next address gets 500 ms.
  const int64_t deadline = MonotonicMs() + timeoutMs;
  int connected = -1;
  for (const addrinfo* a = addresses; a && connected < 0; a = a->ai_next) {
    const int fd =
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (Connected(fd, *a, deadline)) {
      const int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      connected = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(addresses);
  return connected;
}

}  // namespace zelt::platform::posix
