/*
 * Replaces a whole file: ReplaceFile hands the work to the platform, while ReplaceFileForReaders
 * writes a sibling `.tmp` file, flushes the stream and renames it over the target.
 */
#include "sim/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/error.h"
#include "common/format.h"
#include "platform/whole_file.h"

namespace zelt::sim {

void ReplaceFile(const std::string& path, const std::string& text) {
  if (!platform::ReplaceFileContent(path, text)) Raise(Format("Cannot write %s", path));
}

void ReplaceFileForReaders(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) Raise(Format("Cannot write %s", path));
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  // The error_code overloads do not throw; a failed rename removes the leftover temporary before
  // raising.
  if (error) {
    std::filesystem::remove(temporary, error);
    Raise(Format("Cannot write %s", path));
  }
}

}  // namespace zelt::sim
