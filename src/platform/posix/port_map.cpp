/*
 * Reads the port map folder. It picks the folder to use, turns a device name into a COM number,
 * reads one comN entry as either a tty path or a tcp converter link, and lists the numbers
 * present. ReadEntry and ListEntries both spell a number as "com" followed by the digits without
 * leading zeros, so every number listed can be read back.
 */
#include "platform/posix/port_map.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/same_name.h"

namespace zelt::platform::posix {
namespace {

constexpr const char* kTcpPrefix = "tcp:";

// "com<n>" with n 0..255 written without leading zeros; -1 otherwise.
int NumberAfterCom(std::string_view name) {
  // Sizes 4 to 6 allow one to three digits. The leading-zero rule rejects "com07", so each number
  // has exactly the one spelling that ReadEntry builds.
  if (name.size() < 4 || name.size() > 6 || !SameName(name.substr(0, 3), "com")) return -1;
  const std::string_view digits = name.substr(3);
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n <= 255 ? n : -1;
}

// The split is at the last colon, so an IPv6 host keeps its own colons: "tcp:[::1]:4001" gives
// host "::1" and port "4001". An empty host or an empty port yields nothing. Brackets are stripped
// only when both are present.
std::optional<MapEntry> TcpEntry(std::string path, std::string_view text) {
  text.remove_prefix(std::string_view(kTcpPrefix).size());
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
    return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  MapEntry entry;
  entry.tcp = true;
  entry.path = std::move(path);
  entry.host = std::string(host);
  entry.port = std::string(text.substr(colon + 1));
  return entry;
}

}  // namespace

std::string PortsFolder() {
  // A ZELT32_PORTS_DIR that is set but empty counts as unset. With HOME unset, the result starts
  // at the root: /.config/ZELT32/ports.
  if (const char* folder = std::getenv("ZELT32_PORTS_DIR"); folder && *folder) return folder;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/ZELT32/ports";
}

int ComNumber(const std::string& deviceName) {
  std::string_view name = deviceName;
  if (name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);
  return NumberAfterCom(name);
}

std::optional<MapEntry> ReadEntry(const std::string& folder, int number) {
  const std::string path = folder + "/com" + std::to_string(number);
  struct stat info {};
  // lstat examines the entry itself rather than its target, so a symlink is recognised; a dangling
  // link still yields an entry.
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode)) {
    char target[512];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    // A target that fills the whole buffer may have been cut short, so it is refused rather than
    // read truncated.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
    const std::string_view text(target, static_cast<size_t>(length));
    // Any other link, and any entry that is not a link, becomes a tty path that is opened through
    // the entry itself.
    if (text.substr(0, 4) == kTcpPrefix) return TcpEntry(path, text);
  }
  MapEntry entry;
  entry.path = path;
  return entry;
}

std::vector<int> ListEntries(const std::string& folder) {
  std::vector<int> numbers;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return numbers;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The lowercase "com" test before NumberAfterCom means only lowercase names are listed, which
    // matches the name ReadEntry builds. The sort gives the ascending order.
    const int n = name.substr(0, 3) == "com" ? NumberAfterCom(name) : -1;  // as ReadEntry names it
    if (n >= 0) numbers.push_back(n);
  }
  closedir(dir);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace zelt::platform::posix
