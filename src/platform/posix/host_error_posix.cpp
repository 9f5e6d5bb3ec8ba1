#include "platform/host_error.h"

namespace zelt::platform {

// The native harness reads the thread's last error instead; there is nothing to raise.
void SignalHostError(const char16_t*) {}

}  // namespace zelt::platform
