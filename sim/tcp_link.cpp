/*
 * Serves the simulator over a TCP socket bound to the loopback address. The constructor listens on
 * the given port and reads back the bound port, so port 0 yields a port chosen by the system,
 * which Description then reports. While no client is connected, only the listener is offered for
 * accepting. Once Accept takes a client, only that client is offered for data, until PeerGone or
 * HangUp closes it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/format.h"
#include "sim/link.h"
#include "sim/unique_fd.h"

namespace zelt::sim {
namespace {

[[noreturn]] void RaiseSystem(const std::string& what) {
  Raise(Format("%s: %s", what, std::strerror(errno)));
}

// Like a serial-to-network converter in server mode: one client at a time; others wait in the
// listen queue until the current one leaves.
class TcpLink : public Link {
 public:
  explicit TcpLink(int port) {
    listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener_.get() < 0) RaiseSystem("Cannot create a socket");
    const int on = 1;
    ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      RaiseSystem(Format("Cannot listen on 127.0.0.1:%d", port));
    if (::listen(listener_.get(), 4) != 0)
      RaiseSystem(Format("Cannot listen on 127.0.0.1:%d", port));
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }

  int DataFd() const override { return client_.get(); }
  int AcceptFd() const override { return client_.get() < 0 ? listener_.get() : -1; }

  void Accept() override {
    // The client socket is non-blocking, which the server's EAGAIN handling of reads and writes
    // relies on.
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (client.get() < 0) return;  // the client gave up meanwhile
    const int on = 1;
    ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    client_ = std::move(client);
  }

  void PeerGone() override { client_.reset(); }
  // A closed socket still delivers what it was sent.
  bool Drained() const override { return true; }
  void Replug() override {}
  void HangUp() override { client_.reset(); }
  std::string Description() const override { return Format("tcp 127.0.0.1:%d", port_); }

 private:
  UniqueFd listener_;
  UniqueFd client_;
  int port_ = 0;
};

}  // namespace

std::unique_ptr<Link> OpenTcpLink(int port) {
  return std::make_unique<TcpLink>(port);
}

}  // namespace zelt::sim
