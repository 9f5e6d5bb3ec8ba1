// A profile (ini) file with the rules of the Windows profile functions, on every platform:
//   - "[Section]" lines open sections, "key=value" lines hold values; sections and keys match
//     without regard to case, the first match wins; lines before the first section and
//     comment lines (';') hold no values;
//   - a value read is trimmed of blanks, and of one pair of enclosing quotes (' or ");
//   - reading from a missing or unreadable file, section or key gives the default;
//   - writing a key replaces its value in its line and keeps every other byte of the file
//     (sections, keys, comments, blank lines, order, line ends); a new key goes after the last
//     non-blank line of its section, a new section at the end of the file; the file is
//     replaced atomically (platform/whole_file.h) and created when missing (its folder must
//     exist).
// Every call reads the file again, so writers through other objects are seen. Not
// synchronised: one thread at a time per file. Texts are bytes as they stand (UTF-8 here).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::config {

class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Decimal, or hexadecimal after "0x"; a text that is no 32-bit integer gives the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // A decimal number with a point; an empty text, a non-number or a non-finite value gives the
  // default.
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;
  // Any integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Raises DriverError when the file cannot be written, or when the section, key or value
  // cannot be kept in one line ("Impossible d'écrire dans le fichier '<path>'").
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Several keys in one rewrite of the file, in order (a later entry of the same key wins):
  // all of them are written or none (same errors as WriteString).
  struct Entry {
    std::string section, key, value;
  };
  void WriteStrings(const std::vector<Entry>& entries);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

 private:
  std::string path_;
};

}  // namespace zelt::config
