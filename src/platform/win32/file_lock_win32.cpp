/*
 * Holds an exclusive lock on the first byte of a file, creating the file if it is absent, for the
 * object's lifetime; the destructor unlocks the byte if the lock was granted and closes the
 * handle.
 */
#include <windows.h>

#include "platform/file_lock.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {

FileLock::FileLock(const std::string& path) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<intptr_t>(file);
  OVERLAPPED from{};
  // Without LOCKFILE_FAIL_IMMEDIATELY this waits until the byte is free.
  held_ = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &from) != 0;
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  if (held_) {
    OVERLAPPED from{};
    UnlockFileEx(file, 0, 1, 0, &from);
  }
  CloseHandle(file);
}

}  // namespace zelt::platform
