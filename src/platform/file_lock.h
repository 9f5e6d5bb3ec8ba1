// An exclusive advisory lock shared by the processes of the machine, held on a lock file whose
// content is not used. Processes that take it around a read-modify-write of a file serialise
// that step; a process that ignores the lock is not stopped. Linux: flock; Windows: LockFileEx.
// The lock is released when the object goes away, and by the system when the process ends.
// One object belongs to one thread; two objects on the same lock file exclude each other even
// within one process, so a thread must not take a lock it already holds.
#pragma once

#include <cstdint>
#include <string>

namespace zelt::platform {

class FileLock {
 public:
  // Opens `path` (created when missing; its folder must exist) and waits until the lock is
  // held. Held() tells whether that succeeded.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return held_; }

 private:
  intptr_t handle_ = -1;
  bool held_ = false;
};

}  // namespace zelt::platform
