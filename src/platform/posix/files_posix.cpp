/*
 * Implements the files seam with POSIX calls: the documents folder from the environment, folder
 * creation through std::filesystem, and line appends through an O_APPEND descriptor. Text is
 * written as given, with no code-page conversion.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace zelt::platform {

char PathSeparator() {
  return '/';
}

std::string DocumentsFolder() {
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg != nullptr && *xdg != '\0')
    return xdg;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/Documents";
  return {};
}

bool CreateFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Creation errors are ignored; the result is whether a directory exists afterwards, so an
  // existing folder gives true.
  return std::filesystem::is_directory(path, ec);
}

bool AppendLine(const std::string& path, std::string_view utf8Text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string line(utf8Text);
  line += "\r\n";
  const char* data = line.data();
  size_t left = line.size();
  bool ok = true;
  // write may take fewer bytes than asked, so the loop resumes where it stopped; a failing close
  // also makes the result false.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace zelt::platform
