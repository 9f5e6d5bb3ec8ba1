/*
 * Implements IniFile on top of Profile. Profile splits the whole file into lines that keep their
 * own line ends, and keeps a leading byte-order mark apart, so that Text() rebuilds the bytes
 * exactly. Every read builds a fresh Profile from the file and finds the section and key without
 * regard to case. It then returns the trimmed, unquoted value or the default. WriteStrings checks
 * all entries before reading the file, applies them in order to one Profile and writes the result
 * back in a single ReplaceFileContent call.
 */
#include "config/ini_file.h"

#include <cmath>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "common/same_name.h"
#include "platform/whole_file.h"

namespace zelt::config {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The file cut into lines, each with its own line end ("" for a last line without one), so
// that joining them gives back every byte.
class Profile {
 public:
  struct Line {
    std::string body;
    std::string end;
  };

  explicit Profile(std::string_view content) {
    // A byte-order mark (left by some editors) is kept but is no part of the first line.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") {
      mark_ = content.substr(0, 3);
      content.remove_prefix(3);
    }
    size_t position = 0;
    while (position < content.size()) {
      size_t stop = content.find('\n', position);
      const size_t next = stop == std::string_view::npos ? content.size() : stop + 1;
      if (stop == std::string_view::npos) stop = content.size();
      size_t bodyEnd = stop;
      // A carriage return counts as line end only when a line feed follows; a last line ending in
      // a bare "\r" keeps it in its body.
      if (bodyEnd > position && content[bodyEnd - 1] == '\r' && stop < content.size()) --bodyEnd;
      lines_.push_back({std::string(content.substr(position, bodyEnd - position)),
                        std::string(content.substr(bodyEnd, next - bodyEnd))});
      // Lines added later copy the first line end found; a file with none, including an empty one,
      // gets "\r\n".
      if (lineEnd_.empty() && !lines_.back().end.empty()) lineEnd_ = lines_.back().end;
      position = next;
    }
    if (lineEnd_.empty()) lineEnd_ = "\r\n";
  }

  std::vector<Line>& lines() { return lines_; }
  const std::string& lineEnd() const { return lineEnd_; }

  static bool SectionOf(std::string_view body, std::string_view& name) {
    const std::string_view trimmed = TrimBlanks(body);
    if (trimmed.empty() || trimmed.front() != '[') return false;
    const size_t close = trimmed.find(']');
    // The name runs to the first ']', or to the end when there is none: "[ Port ] ; x" gives
    // "Port", and so does "[Port".
    name = TrimBlanks(trimmed.substr(1, close == std::string_view::npos ? close : close - 1));
    return true;
  }

  // A "key=value" line: the key and the offset of the '='.
  static bool KeyOf(std::string_view body, std::string_view& key, size_t& equals) {
    const std::string_view trimmed = TrimBlanks(body);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
    // Only the first '=' splits, so a value may itself contain '='; the offset is in the untrimmed
    // body.
    equals = body.find('=');
    if (equals == std::string_view::npos) return false;
    key = TrimBlanks(body.substr(0, equals));
    return !key.empty();
  }

  // [first, last) of the first section of that name: the header's index and the next
  // header's (or the end). False when there is no such section.
  bool FindSection(std::string_view section, size_t& first, size_t& last) const {
    std::string_view name;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (!SectionOf(lines_[i].body, name) || !SameName(name, section)) continue;
      first = i;
      // The section ends at the next header of any name; a later section with the same name is
      // never searched.
      for (last = i + 1; last < lines_.size() && !SectionOf(lines_[last].body, name); ++last) {
      }
      return true;
    }
    return false;
  }

  // Index of the first line of that key in the section, or npos.
  size_t FindKey(std::string_view section, std::string_view key) const {
    size_t first = 0;
    size_t last = 0;
    if (!FindSection(section, first, last)) return std::string::npos;
    std::string_view name;
    size_t equals = 0;
    for (size_t i = first + 1; i < last; ++i)
      if (KeyOf(lines_[i].body, name, equals) && SameName(name, key)) return i;
    return std::string::npos;
  }

  std::string Text() const {
    std::string text = mark_;
    for (const Line& line : lines_) text += line.body + line.end;
    return text;
  }

 private:
  std::string mark_;
  std::vector<Line> lines_;
  std::string lineEnd_;
};

// The file's content; empty when it is missing or unreadable (reads then give defaults).
std::string ReadContent(const std::string& path) {
  std::string content;
  if (platform::ReadWholeFile(path, content) != platform::FileReadResult::Ok) return {};
  return content;
}

bool Breaks(std::string_view text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  Profile profile(ReadContent(path_));
  const size_t index = profile.FindKey(section, key);
  if (index == std::string::npos) return std::string(defaultValue);
  const std::string& body = profile.lines()[index].body;
  // The value starts after the first '='; "Key = 'a b' " reads as a b, while mismatched quotes
  // such as 'x" stay in the value.
  std::string_view value = TrimBlanks(std::string_view(body).substr(body.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
  const std::string text = ReadString(section, key, "");
  std::string_view digits = TrimBlanks(text);
  int64_t value = 0;
  // Hex needs at least one digit after "0x"; "0x" alone falls to the decimal parse and gives the
  // default.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    value = 0;
    for (char c : digits) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      // The check before each shift keeps the value within 32 bits, so a ninth significant hex
      // digit gives the default, as does any non-hex character.
      if (d < 0 || value > 0xFFFFFFF) return defaultValue;
      value = value * 16 + d;
    }
    // The 32 bits are read as two's complement: "0xFFFFFFFF" gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  if (!ParseInt64(digits, value) || value < INT32_MIN || value > INT32_MAX) return defaultValue;
  return static_cast<int32_t>(value);
}

double IniFile::ReadFloat(std::string_view section, std::string_view key,
                          double defaultValue) const {
  double value = 0;
  if (!ParseDouble(ReadString(section, key, ""), value) || !std::isfinite(value))
    return defaultValue;
  return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Text that is no integer, such as "yes", gives the default; "2" is true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
  size_t first = 0;
  size_t last = 0;
  return Profile(ReadContent(path_)).FindSection(section, first, last);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Profile(ReadContent(path_)).FindKey(section, key) != std::string::npos;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteStrings({{std::string(section), std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(const std::vector<Entry>& entries) {
  const std::string failure = Format("Impossible d'écrire dans le fichier '%s'", path_);
  // All entries are checked before the file is read, so one bad entry leaves the file untouched: a
  // section with ']' or a key with '=' would read back differently, and a line break would split
  // the line.
  for (const Entry& e : entries) {
    const std::string_view trimmedKey = TrimBlanks(e.key);
    if (e.section.empty() || Breaks(e.section) || e.section.find(']') != std::string::npos ||
        trimmedKey.empty() || Breaks(e.key) || e.key.find('=') != std::string::npos ||
        trimmedKey.front() == ';' || trimmedKey.front() == '[' || Breaks(e.value))
      Raise(failure);
  }

  std::string content;
  // Only a failed read raises; any other result goes on with content as the read left it.
  if (platform::ReadWholeFile(path_, content) == platform::FileReadResult::Failed) Raise(failure);
  Profile profile(content);
  auto& lines = profile.lines();
  const std::string& end = profile.lineEnd();
  // Entries are applied in order to the same lines, so a second entry for a key replaces the line
  // the first one added.
  for (const Entry& e : entries) {
    const std::string_view trimmedKey = TrimBlanks(e.key);
    const std::string newLine = std::string(trimmedKey) + "=" + e.value;
    size_t first = 0;
    size_t last = 0;
    // The value is replaced from its first non-blank on: "Port = 3 ; com" written with 5 becomes
    // "Port = 5".
    if (const size_t index = profile.FindKey(e.section, e.key); index != std::string::npos) {
      // Keep the key's spelling and the blanks around the '=' as they stand.
      std::string& body = lines[index].body;
      size_t valueStart = body.find('=') + 1;
      while (valueStart < body.size() && (body[valueStart] == ' ' || body[valueStart] == '\t'))
        ++valueStart;
      body = body.substr(0, valueStart) + e.value;
    } else if (profile.FindSection(e.section, first, last)) {
      size_t after = last;
      while (after > first + 1 && TrimBlanks(lines[after - 1].body).empty()) --after;
      // That line may be the file's last line without an end; it gets one so the new line starts
      // on its own.
      if (lines[after - 1].end.empty()) lines[after - 1].end = end;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), {newLine, end});
    } else {
      if (!lines.empty()) {
        if (lines.back().end.empty()) lines.back().end = end;
        // A new section at the end gets a blank line before it unless the file already ends with
        // one.
        if (!TrimBlanks(lines.back().body).empty()) lines.push_back({"", end});
      }
      lines.push_back({"[" + e.section + "]", end});
      lines.push_back({newLine, end});
    }
  }
  // Nothing reaches the disk until here, and then in one replacement of the whole file.
  if (!platform::ReplaceFileContent(path_, profile.Text())) Raise(failure);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, Format("%d", value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace zelt::config
