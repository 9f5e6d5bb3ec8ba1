// Names of stored values, profile sections and profile keys match without regard to the case
// of ASCII letters, as the registry and the Windows profile functions compare them.
#pragma once

#include <string_view>

namespace zelt::config {

bool SameName(std::string_view a, std::string_view b);

}  // namespace zelt::config
