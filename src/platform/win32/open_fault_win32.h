// The reason a COM device did not open, from GetLastError after CreateFile. Needs no system
// header, so that the native tests check it too; serial_ports_win32.cpp checks the codes
// against the system's names.
#pragma once

#include <cstdint>

#include "platform/serial_port.h"

namespace zelt::platform::win32 {

inline constexpr uint32_t kErrorFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t kErrorPathNotFound = 3;       // ERROR_PATH_NOT_FOUND
inline constexpr uint32_t kErrorAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr uint32_t kErrorSharingViolation = 32;  // ERROR_SHARING_VIOLATION
inline constexpr uint32_t kErrorDevNotExist = 55;       // ERROR_DEV_NOT_EXIST
inline constexpr uint32_t kErrorInvalidName = 123;      // ERROR_INVALID_NAME
inline constexpr uint32_t kErrorBusy = 170;             // ERROR_BUSY

// A COM device held by another program refuses every other opener with ERROR_ACCESS_DENIED
// (COM devices are never shared), so that code reads as Busy, as do the sharing violation and
// ERROR_BUSY; the not-found codes, a device gone and a malformed name read as Missing; 0 as
// None; anything else as Other.
OpenFault OpenFaultOfLastError(uint32_t code);

}  // namespace zelt::platform::win32
