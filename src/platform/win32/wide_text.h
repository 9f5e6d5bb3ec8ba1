// UTF-8 text of the driver to and from the UTF-16 text of the Windows API.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/utf16.h"

namespace zelt::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Wide(std::string_view utf8) {
  const std::u16string text = Utf16FromUtf8(utf8);
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::string Narrow(std::wstring_view wide) {
  return Utf8FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace zelt::platform
