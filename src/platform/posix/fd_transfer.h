// Blocking transfers on a non-blocking descriptor, bounded by a total time, with poll(). A
// device that has gone (hang-up, EIO, a peer that closed) ends the transfer at once with what
// has come so far; nothing here spins.
#pragma once

#include <cstdint>

namespace zelt::platform::posix {

// Milliseconds; kNoLimit waits for the whole count.
inline constexpr int64_t kNoLimit = -1;

enum class Stream { Tty, Socket };

// Reads up to `count` bytes within `totalMs`; returns the count read.
uint32_t ReadWithin(int fd, Stream stream, uint8_t* bytes, uint32_t count, int64_t totalMs);

// Writes up to `count` bytes within `totalMs`; returns the count written. `failed` is set when
// the device refused (gone), not when time ran out.
uint32_t WriteWithin(int fd, Stream stream, const uint8_t* bytes, uint32_t count, int64_t totalMs,
                     bool& failed);

// Milliseconds of the monotonic clock.
int64_t MonotonicMs();

}  // namespace zelt::platform::posix
