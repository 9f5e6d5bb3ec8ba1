// The connection to a serial-to-network converter.
#pragma once

#include <string>

namespace zelt::platform::posix {

// A connected, non-blocking TCP socket with TCP_NODELAY (each order leaves at once), or -1 when
// no address of the host accepted within `timeoutMs`.
int ConnectTcp(const std::string& host, const std::string& port, int timeoutMs);

}  // namespace zelt::platform::posix
