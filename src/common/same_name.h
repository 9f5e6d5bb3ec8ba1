// Names that match without regard to the case of ASCII letters, as Windows compares them:
// stored values, profile sections and keys, device names.
#pragma once

#include <string_view>

namespace zelt {

bool SameName(std::string_view a, std::string_view b);

}  // namespace zelt
