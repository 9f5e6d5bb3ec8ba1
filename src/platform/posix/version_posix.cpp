/*
 * Both FileVersion and ProductVersion come from the build's ZELT32_FILE_VERSION define; any other
 * field has no value.
 */
#include "platform/version.h"

#ifndef ZELT32_FILE_VERSION
#error "the build defines ZELT32_FILE_VERSION"
#endif

namespace zelt::platform {

std::optional<std::string> ReadVersionString(const std::string& field) {
  if (field == "FileVersion" || field == "ProductVersion") return std::string(ZELT32_FILE_VERSION);
  return std::nullopt;
}

}  // namespace zelt::platform
