// The port map: a folder whose entries com1..com255 name what each COM port number stands for,
// as symlinks: a tty device (the link's target) or a serial-to-network converter (a link whose
// target text is "tcp:HOST:PORT"; HOST may be a bracketed IPv6 address).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelt::platform {
class SerialPorts;
}

namespace zelt::platform::posix {

// $ZELT32_PORTS_DIR, else $HOME/.config/ZELT32/ports.
std::string PortsFolder();

// The COM number of a device name: "COM9" or "\\.\COM10" (any case) gives 9 or 10; -1 for any
// other name or a number outside 0..255.
int ComNumber(const std::string& deviceName);

struct MapEntry {
  bool tcp = false;
  std::string path;  // the entry's own path (a tty is opened through it)
  std::string host;  // tcp: host name or address
  std::string port;  // tcp: port number text
};

// The entry of COM port `number`, or nothing when the map has none (or a malformed tcp text).
std::optional<MapEntry> ReadEntry(const std::string& folder, int number);

// The COM numbers the map holds, ascending.
std::vector<int> ListEntries(const std::string& folder);

// Ports opened through the map in `folder` rather than the process's own.
std::unique_ptr<SerialPorts> FolderSerialPorts(const std::string& folder);

}  // namespace zelt::platform::posix
