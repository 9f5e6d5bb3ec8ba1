/*
 * Windows file helpers: the documents folder, folder creation with every missing parent, and
 * appending a line to a text file in the ANSI code page. CreateFolders normalises the path.
 * MakeFolder then recurses from the deepest folder towards the root and creates each missing level
 * on the way back.
 */
#include <windows.h>

#include <shlobj.h>

#include <string>

#include "platform/files.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {
namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "C:", "\\server" and "\\server\share" are roots: they exist or cannot be made.
bool IsRoot(const std::wstring& path) {
  // An empty path ends the recursion as a root, so MakeFolder fails on it.
  if (path.empty()) return true;
  if (path.size() == 2 && path[1] == L':') return true;
  // For \\srv\share the separator after the server is at index 5 and no separator follows it, so
  // it is a root; \\srv\share\dir has one more and is not.
  if (path.rfind(L"\\\\", 0) == 0) {
    const size_t server = path.find(L'\\', 2);
    return server == std::wstring::npos || path.find(L'\\', server + 1) == std::wstring::npos;
  }
  return false;
}

bool MakeFolder(const std::wstring& path) {
  if (IsFolder(path)) return true;
  if (IsRoot(path)) return false;
  const size_t cut = path.find_last_of(L'\\');
  // Parents are made first; a failure anywhere up the chain fails the whole call.
  if (cut != std::wstring::npos && cut > 0 && !MakeFolder(path.substr(0, cut))) return false;
  // ERROR_ALREADY_EXISTS also covers a folder made by another process between the check and the
  // create.
  return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The system's ANSI code page, as the log has always been written.
std::string AnsiText(std::string_view utf8) {
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return {};
  // The first call measures the converted size; the second fills the buffer.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size,
                      nullptr, nullptr);
  return ansi;
}

}  // namespace

char PathSeparator() {
  return '\\';
}

std::string DocumentsFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)))
    return {};
  return Narrow(path);
}

bool CreateFolders(const std::string& path) {
  std::wstring wide = Wide(path);
  // Slashes become backslashes, then trailing separators are dropped so that the last component is
  // the folder itself; a lone separator stays.
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  while (wide.size() > 1 && wide.back() == L'\\') wide.pop_back();
  return MakeFolder(wide);
}

bool AppendLine(const std::string& path, std::string_view utf8Text) {
  // Shared for reading and writing: the log can be read and copied while the library runs.
  FileHandle file(CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  const std::string line = AnsiText(utf8Text) + "\r\n";
  DWORD written = 0;
  return WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size();
}

}  // namespace zelt::platform
