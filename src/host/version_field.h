// One string of the library's version resource, by the index of its standard name:
//   1 CompanyName, 2 FileDescription, 3 FileVersion, 4 InternalName, 5 LegalCopyright,
//   6 OriginalFilename, 7 ProductName, 8 ProductVersion.
// Never fails: any other index, a resource that cannot be read or an error on the way gives
// kUnknownVersionText.
#pragma once

#include <optional>
#include <string>

namespace zelt {

inline constexpr const char* kUnknownVersionText = "Version inconnue !";
inline constexpr int kFileVersionField = 3;

// Reads the named string of the version resource; empty when it cannot be read.
// The library uses platform::ReadVersionString; tests give their own.
using VersionStringReader = std::optional<std::string> (*)(const std::string& field);

std::string ReadVersionField(int index, VersionStringReader reader);

}  // namespace zelt
