/*
 * Raises kHostErrorCode carrying only the message pointer, for the vectored handler to copy.
 */
#include <windows.h>

#include "platform/host_error.h"

namespace zelt::platform {

void SignalHostError(const char16_t* message) {
  const ULONG_PTR arguments[1] = {reinterpret_cast<ULONG_PTR>(message)};
  RaiseException(kHostErrorCode, 0, 1, arguments);
}

}  // namespace zelt::platform
