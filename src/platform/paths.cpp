/*
 * Joins a folder and a file name with the platform separator, adding none after a trailing '/' or
 * separator.
 */
#include "platform/paths.h"

#include "platform/files.h"

namespace zelt::platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return {};
  std::string path(folder);
  if (path.back() != '/' && path.back() != PathSeparator()) path += PathSeparator();
  path += name;
  return path;
}

}  // namespace zelt::platform
