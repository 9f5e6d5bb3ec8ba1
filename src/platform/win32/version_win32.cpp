#include <windows.h>

#include <cstring>
#include <vector>

#include "common/format.h"
#include "platform/version.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {

std::optional<std::string> ReadVersionString(const std::string& field) {
  // Looked up by name, as the system finds a library: the loaded one comes first.
  const wchar_t* const file = L"Zelt32_Telescope.dll";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file, 0, size, block.data())) return std::nullopt;

  std::wstring subBlock = Wide(field);
  void* translation = nullptr;
  UINT translationBytes = 0;
  if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation,
                     &translationBytes) &&
      translation != nullptr && translationBytes >= sizeof(DWORD)) {
    DWORD first = 0;  // low 16 bits the language, high 16 bits the code page
    std::memcpy(&first, translation, sizeof(first));
    subBlock =
        Wide(Format("\\StringFileInfo\\%0.4x%0.4x\\%s", first & 0xFFFFu, first >> 16, field));
  }
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), subBlock.c_str(), &text, &length) || text == nullptr)
    return std::nullopt;
  const auto* chars = static_cast<const wchar_t*>(text);
  return Narrow(std::wstring_view(chars, wcsnlen(chars, length)));
}

}  // namespace zelt::platform
