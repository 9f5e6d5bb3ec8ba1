// What the shipping check needs to know of a Windows PE file: its machine, the names it
// exports, the DLLs it imports and the strings of its version resource. Linux tool; reads the
// file without any Windows API.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelt::pe {

class PeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PeFile {
  uint16_t machine = 0;            // 0x14C i386, 0x8664 x86-64
  uint32_t exportedFunctions = 0;  // entries of the export address table
  std::vector<std::string> exportNames;
  std::vector<std::string> importedDlls;
  std::string fixedFileVersion;                       // "a.b.c.d" of the fixed file information
  std::map<std::string, std::string> versionStrings;  // every StringFileInfo string (UTF-8)
};

// Raises PeError when the file cannot be read or is not a well-formed PE image.
PeFile ReadPeFile(const std::string& path);
PeFile ParsePe(const std::vector<uint8_t>& bytes);

}  // namespace zelt::pe
