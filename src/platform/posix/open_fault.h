// The reason a port did not open, from the errno of the call that refused it.
#pragma once

#include "platform/serial_port.h"

namespace zelt::platform::posix {

// EBUSY (a TIOCEXCL device), EWOULDBLOCK (its flock held): Busy; EACCES, EPERM, EROFS: Denied;
// ENOENT, ENODEV, ENXIO, ENOTDIR: Missing; 0: None; anything else: Other.
OpenFault OpenFaultOfErrno(int code);

}  // namespace zelt::platform::posix
