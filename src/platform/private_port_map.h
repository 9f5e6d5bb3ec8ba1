// A port map of one process's own (POSIX only: the INDI driver): a new folder holding only the
// entries the process maps, so that a device path or a network address a client names opens as
// a COM number through the driver's ordinary port code (platform/posix/port_map.h). It is
// reached through its own Ports(), never through the environment: the user's port map and the
// process's settings are left alone.
//
// Threads: Map from one thread at a time, never while the port it names is being opened; Ports()
// as SerialPorts allows.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace zelt::platform {

class PrivatePortMap {
 public:
  // Makes a new folder under the system's temporary folder ($TMPDIR, else /tmp). Empty Folder()
  // when it could not be made.
  PrivatePortMap();
  // Removes the folder and its entries.
  ~PrivatePortMap();
  PrivatePortMap(const PrivatePortMap&) = delete;
  PrivatePortMap& operator=(const PrivatePortMap&) = delete;

  const std::string& Folder() const { return folder_; }
  // The ports as this map names them ("COM1" is the entry Map(1, ...) wrote).
  SerialPorts& Ports() { return *ports_; }

  // Maps COM port `number` (1..255) to `target`: a tty device path, or "tcp:HOST:PORT". An entry
  // already there is replaced. False when the entry could not be written.
  bool Map(int number, const std::string& target);

 private:
  std::string folder_;
  std::unique_ptr<SerialPorts> ports_;
};

}  // namespace zelt::platform
