// How a failed export tells the host, at the library boundary.
//
// Windows: the export raises a continuable structured exception (RaiseException, flags 0) with
// the code kHostErrorCode and one parameter, the address of the zero-terminated UTF-16 message
// in a library-owned thread-local buffer (valid until that thread's next export call). A host
// that handles it and unwinds skips the export's frame: by then the export holds no lock and no
// object that needs destroying. A host that continues execution (a vectored handler returning
// EXCEPTION_CONTINUE_EXECUTION, as the harness does) gets the export's failure value back.
//
// Linux: nothing is raised; the message stays the thread's last error, which the native library
// exports as Zelt32_LastError, and the export returns its failure value.
#pragma once

#include <cstdint>

namespace zelt::platform {

// 0xE0 (customer bit, error severity) then "Z32".
inline constexpr uint32_t kHostErrorCode = 0xE05A3332;

// Not noexcept: on Windows the host may unwind through it.
void SignalHostError(const char16_t* message);

}  // namespace zelt::platform
