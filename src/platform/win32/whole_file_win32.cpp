/*
 * Reads a whole file into a string, telling a missing file apart from other failures. Content is
 * replaced by writing a uniquely named temporary file next to the target, flushing it and renaming
 * it over the target in one step. Readers therefore find either the old or the new content, never
 * a partial file. FileHandle owns the open handles.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/whole_file.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {
namespace {

bool WriteAll(HANDLE file, std::string_view content) {
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    // Writes at most 1 MiB at a time, so the count fits a DWORD. For example, 3.5 MiB goes out as
    // 1, 1, 1 and 0.5 MiB.
    const DWORD chunk = left > 0x100000 ? 0x100000 : static_cast<DWORD>(left);
    DWORD written = 0;
    // Zero bytes written counts as failure, which keeps the loop from spinning.
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& content) {
  // The sharing flags let other processes write, rename or delete the file while it is being read.
  FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
               ? FileReadResult::Missing
               : FileReadResult::Failed;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return FileReadResult::Failed;
    // A successful read of 0 bytes marks end of file.
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  // `content` changes only on success.
  content = std::move(bytes);
  return FileReadResult::Ok;
}

bool ReplaceFileContent(const std::string& path, std::string_view content) {
  static std::atomic<unsigned> serial{0};
  const std::wstring target = Wide(path);
  const std::wstring temporary =
      target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  // Flushed before the rename, so the renamed file already holds all the data.
  const bool written = WriteAll(file.get(), content) && FlushFileBuffers(file.get());
  if (!file.Close() || !written ||
      !MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // On any failure the temporary file is removed and the target is left as it was.
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zelt::platform
