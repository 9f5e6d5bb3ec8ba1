// Version seam: a string of the library's own version resource.
#pragma once

#include <optional>
#include <string>

namespace zelt::platform {

// The version-resource string `field` ("FileVersion", …) of the file "Zelt32_Telescope.dll".
// Windows: read from the version resource of the loaded library; Linux: from the build's
// version. Empty when it cannot be read.
std::optional<std::string> ReadVersionString(const std::string& field);

}  // namespace zelt::platform
