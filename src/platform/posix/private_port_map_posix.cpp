/*
 * Creates a private temporary port map folder and binds a SerialPorts to it. Map lets callers
 * point COM numbers at targets through symlinks. The destructor unlinks every entry and then
 * removes the folder.
 */
#include "platform/private_port_map.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/posix/port_map.h"

namespace zelt::platform {

PrivatePortMap::PrivatePortMap() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/zelt32-ports.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy of the
  // pattern. On failure folder_ stays empty.
  if (::mkdtemp(buffer.data()) != nullptr) folder_ = buffer.data();
  // Without a folder the ports find no entry: every open fails.
  ports_ = posix::FolderSerialPorts(folder_.empty() ? "/nonexistent" : folder_);
}

PrivatePortMap::~PrivatePortMap() {
  if (folder_.empty()) return;
  if (DIR* dir = ::opendir(folder_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((folder_ + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(folder_.c_str());
}

bool PrivatePortMap::Map(int number, const std::string& target) {
  // Number 0 is refused here even though ComNumber accepts it. An existing entry is unlinked first
  // because symlink fails on a name that already exists.
  if (folder_.empty() || number < 1 || number > 255 || target.empty()) return false;
  const std::string entry = folder_ + "/com" + std::to_string(number);
  ::unlink(entry.c_str());
  return ::symlink(target.c_str(), entry.c_str()) == 0;
}

}  // namespace zelt::platform
