#include "host/version_field.h"

#include <array>

namespace zelt {
namespace {

constexpr std::array<const char*, 8> kFieldNames = {
    "CompanyName",    "FileDescription",  "FileVersion", "InternalName",
    "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};

}  // namespace

std::string ReadVersionField(int index, VersionStringReader reader) {
  if (index < 1 || index > static_cast<int>(kFieldNames.size()) || reader == nullptr)
    return kUnknownVersionText;
  try {
    if (auto text = reader(kFieldNames[static_cast<size_t>(index - 1)])) return *text;
  } catch (...) {
    // A version that cannot be read is only ever shown, never relied upon.
  }
  return kUnknownVersionText;
}

}  // namespace zelt
