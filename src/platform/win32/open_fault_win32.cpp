/*
 * Maps a GetLastError code from opening a COM device to an OpenFault, with any unlisted code read
 * as Other.
 */
#include "platform/win32/open_fault_win32.h"

namespace zelt::platform::win32 {

OpenFault OpenFaultOfLastError(uint32_t code) {
  switch (code) {
    // Zero means no error was recorded.
    case 0:
      return OpenFault::None;
    case kErrorAccessDenied:
    case kErrorSharingViolation:
    case kErrorBusy:
      return OpenFault::Busy;
    case kErrorFileNotFound:
    case kErrorPathNotFound:
    case kErrorDevNotExist:
    case kErrorInvalidName:
      return OpenFault::Missing;
    default:
      return OpenFault::Other;
  }
}

}  // namespace zelt::platform::win32
