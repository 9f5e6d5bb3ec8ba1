// UTF-8 (the driver's text everywhere inside) to UTF-16 (the host's texts and the Windows API)
// and back. Malformed input never fails: each bad byte or lone surrogate becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelt {

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

// Copies `text` into a zero-terminated buffer of `capacity` characters (capacity >= 1),
// cutting it when it does not fit, never between the two halves of a surrogate pair.
void CopyToBuffer(std::u16string_view text, char16_t* buffer, size_t capacity);

}  // namespace zelt
