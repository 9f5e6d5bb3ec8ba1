// The byte link the simulator serves: a pseudo-terminal or a TCP listener. Linux only.
// Used by the server loop on its one thread.
#pragma once

#include <memory>
#include <string>

namespace zelt::sim {

class Link {
 public:
  virtual ~Link() = default;
  // The descriptor carrying the controller's bytes (non-blocking), -1 while none is connected.
  virtual int DataFd() const = 0;
  // A descriptor that becomes readable when a client is waiting, -1 when none is awaited.
  virtual int AcceptFd() const = 0;
  virtual void Accept() = 0;
  // The data descriptor reported end of file or an error.
  virtual void PeerGone() = 0;
  // True when the other end has read everything sent (closing a pty throws away what its
  // reader has not taken yet).
  virtual bool Drained() const = 0;
  // Drops the line on purpose (fault injection).
  virtual void HangUp() = 0;
  // Brings a line dropped by HangUp back, as a cable plugged in again: a new pty under the same
  // link name (its device may differ). A TCP listener never went away: nothing to do.
  virtual void Replug() = 0;
  // "pty <device>" or "tcp 127.0.0.1:<port>", for the ready file.
  virtual std::string Description() const = 0;
};

// Both raise DriverError with a message for the user when the link cannot be made.
// The pty: a symbolic link `linkPath` to the slave device, which stays open inside the
// simulator so that the driver can close and reopen the port; raw mode at 19200 baud.
std::unique_ptr<Link> OpenPtyLink(const std::string& linkPath);
// The listener on 127.0.0.1:`port` (0: any free port), one client at a time, TCP_NODELAY.
std::unique_ptr<Link> OpenTcpLink(int port);

}  // namespace zelt::sim
