/*
 * Wake writes one byte to a nonblocking pipe and Drain empties it; when pipe2 fails no end is
 * stored, and both calls return at once.
 */
#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace zelt::platform {

WakePipe::WakePipe() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_ = ends[0];
  write_ = ends[1];
}

WakePipe::~WakePipe() {
  if (read_ >= 0) ::close(read_);
  if (write_ >= 0) ::close(write_);
}

void WakePipe::Wake() {
  if (write_ < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = ::write(write_, &byte, 1);
}

void WakePipe::Drain() {
  if (read_ < 0) return;
  char sink[256];
  // The nonblocking reads end once the pipe is empty, so Drain never waits.
  while (::read(read_, sink, sizeof sink) > 0) {
  }
}

}  // namespace zelt::platform
