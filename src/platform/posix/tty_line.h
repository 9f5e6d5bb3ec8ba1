// The line configuration of a tty device in the seam's terms. The tty is always raw (no echo,
// no line editing, no character translation, reads return what has come: VMIN 0, VTIME 0) and
// ignores the modem's carrier (CLOCAL).
#pragma once

#include <cstdint>

#include "platform/serial_port.h"

namespace zelt::platform::posix {

bool ReadTtyLine(int fd, LineConfig& config);
// False for a speed, data size or stop-bit setting the tty cannot take.
bool WriteTtyLine(int fd, const LineConfig& config);

// Pending output bytes of the tty, or -1.
int PendingOutput(int fd);

}  // namespace zelt::platform::posix
