/*
 * Opens a pseudo-terminal pair and sets the master side raw. When given a handler, it runs a
 * thread that polls the master, buffers bytes into whole orders and writes the handler's replies
 * back. CloseMaster stops and joins that thread before closing the master; the destructor also
 * closes the slave.
 */
#include "support/pty_responder.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace zelt::test {

PtyResponder::PtyResponder(Handler handler) : handler_(std::move(handler)) {
  char name[128] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  slavePath_ = name;
  // The master side passes bytes unchanged whatever the slave's line does.
  termios raw{};
  tcgetattr(master_, &raw);
  cfmakeraw(&raw);
  tcsetattr(master_, TCSANOW, &raw);
  if (handler_) thread_ = std::thread([this] { Run(); });
}

PtyResponder::~PtyResponder() {
  CloseMaster();
  if (slave_ >= 0) close(slave_);
}

void PtyResponder::CloseMaster() {
  stop_ = true;
  // Joins before closing, so the thread never polls a closed descriptor.
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyResponder::Run() {
  Bytes pending;
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    // Polls in 20 ms slices, so the stop flag is checked at least that often.
    if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    uint8_t chunk[256];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) continue;
    pending.insert(pending.end(), chunk, chunk + n);
    for (;;) {
      if (pending.size() < 2) break;
      // The second byte picks the length: 0xF0 or above makes a two-byte raw order, anything else
      // a nine-byte framed one. For example, 01 F0 gives 2.
      const size_t size = pending[1] >= 0xF0 ? 2 : 9;
      if (pending.size() < size) break;
      const Bytes reply = handler_(std::span<const uint8_t>(pending.data(), size));
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(size));
      // A failed write ends this batch; bytes not yet parsed stay pending for the next read.
      if (!reply.empty() && write(master_, reply.data(), reply.size()) < 0) break;
    }
  }
}

}  // namespace zelt::test
