// A port map of one process's own (POSIX only: the INDI driver): a new folder made this
// process's port map ($ZELT32_PORTS_DIR), holding only the entries the process maps, so that a
// device path or a network address a client names opens as a COM number through the driver's
// ordinary port code (platform/posix/port_map.h). The user's own port map is left alone.
//
// Threads: Create before any other thread starts (it sets the environment); Map and Remove from
// one thread at a time, never while the port they name is being opened.
#pragma once

#include <string>

namespace zelt::platform {

class PrivatePortMap {
 public:
  // Makes a new folder under the system's temporary folder ($TMPDIR, else /tmp) and makes it
  // this process's port map. Empty Folder() when it could not be made.
  PrivatePortMap();
  // Removes the folder and its entries.
  ~PrivatePortMap();
  PrivatePortMap(const PrivatePortMap&) = delete;
  PrivatePortMap& operator=(const PrivatePortMap&) = delete;

  const std::string& Folder() const { return folder_; }

  // Maps COM port `number` (1..255) to `target`: a tty device path, or "tcp:HOST:PORT". An entry
  // already there is replaced. False when the entry could not be written.
  bool Map(int number, const std::string& target);

 private:
  std::string folder_;
};

}  // namespace zelt::platform
