// The calling thread's last host error: the message of the latest export call that failed on
// this thread, kept in library-owned thread-local buffers in UTF-8 and UTF-16 (zero-terminated,
// at most kHostErrorCapacity - 1 characters, longer messages are cut). Every export clears it
// on entry (host/host_boundary.h), so it describes the thread's latest export call only.
// The Windows host receives the UTF-16 text through the structured exception of
// platform/host_error.h; the Linux harness reads the UTF-8 text through Zelt32_LastError.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelt::host {

inline constexpr size_t kHostErrorCapacity = 2048;

void SetLastHostError(std::string_view utf8Message) noexcept;
void ClearLastHostError() noexcept;

// "" when the thread's latest export call succeeded. Valid until that thread's next export call.
const char* LastHostErrorUtf8() noexcept;
const char16_t* LastHostErrorUtf16() noexcept;

}  // namespace zelt::host
