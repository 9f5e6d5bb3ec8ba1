/*
 * Parses and writes the REGEDIT4 settings text. Parser walks the text line by line with a cursor
 * and a line counter, so every failure raised through Fail names the file and the current line.
 * Value lines go to the key opened by the latest bracketed line, and hex continuations pull
 * further lines from the same cursor. FormatRegedit writes the document back in the form the
 * parser reads.
 */
#include "platform/regedit_file.h"

#include "common/error.h"
#include "common/format.h"
#include "common/same_name.h"

namespace zelt::platform {

const RegeditKey* RegeditDocument::FindKey(std::string_view path) const {
  for (const RegeditKey& key : keys)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

RegeditKey& RegeditDocument::Key(std::string_view path) {
  for (RegeditKey& key : keys)
    if (SameName(key.path, path)) return key;
  // A missing path is appended at the end, so new keys keep their first-seen order.
  keys.push_back({std::string(path), {}});
  return keys.back();
}

namespace {

constexpr std::string_view kHeader = "REGEDIT4";

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  Parser(std::string_view text, std::string_view fileName) : fileName_(fileName) {
    // A leading UTF-8 byte order mark is dropped before any line is read.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    text_ = text;
  }

  RegeditDocument Parse() {
    if (text_.empty()) Fail("fichier vide");
    if (text_.back() != '\n') {
      // The truncated line is the last one: text "a\nb" counts 2.
      lineNumber_ = CountLines();
      Fail("dernière ligne incomplète (fichier tronqué)");
    }
    RegeditDocument document;
    RegeditKey* key = nullptr;
    bool header = false;
    std::string_view line;
    while (NextLine(line)) {
      const std::string_view trimmed = TrimBlanks(line);
      // Blank and ';' lines are skipped, even before the header.
      if (trimmed.empty() || trimmed.front() == ';') continue;
      if (!header) {
        if (trimmed != kHeader) Fail("en-tête REGEDIT4 absent");
        header = true;
      } else if (trimmed.front() == '[') {
        // Needs a non-empty name inside the brackets; "[]" and a name beginning with '-' are
        // refused.
        if (trimmed.back() != ']' || trimmed.size() < 3 || trimmed[1] == '-')
          Fail("nom de clé invalide");
        // A key given twice, in any case, reuses the same entry, so its values merge.
        key = &document.Key(trimmed.substr(1, trimmed.size() - 2));
      } else if (trimmed.front() == '"') {
        if (key == nullptr) Fail("valeur hors de toute clé");
        ParseValue(trimmed, *key);
      } else {
        Fail("ligne non reconnue");
      }
    }
    // A text of only blanks and comments never meets the header.
    if (!header) Fail("en-tête REGEDIT4 absent");
    return document;
  }

 private:
  [[noreturn]] void Fail(std::string_view reason) const {
    Raise(Format("Fichier de réglages corrompu : '%s', ligne %d : %s", fileName_, lineNumber_,
                 reason));
  }

  int CountLines() const {
    int lines = 1;
    for (char c : text_)
      if (c == '\n') ++lines;
    return lines;
  }

  bool NextLine(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    // Parse checked that the text ends with '\n', so a newline is always found here.
    const size_t end = text_.find('\n', position_);
    line = text_.substr(position_, end - position_);
    position_ = end + 1;
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  // A quoted text with \\ and \" escapes; `rest` starts at the opening quote and is left after
  // the closing one.
  std::string Quoted(std::string_view& rest, std::string_view what) const {
    std::string out;
    size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] == '\\') {
        if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"')) Fail(what);
        ++i;
      }
      out += rest[i];
    }
    // No closing quote on the line.
    if (i >= rest.size()) Fail(what);
    rest.remove_prefix(i + 1);
    return out;
  }

  void ParseValue(std::string_view rest, RegeditKey& key) {
    const std::string name = Quoted(rest, "nom de valeur invalide");
    // An empty name ("") is refused.
    if (name.empty()) Fail("nom de valeur vide");
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '=') Fail("signe '=' absent");
    rest = TrimBlanks(rest.substr(1));

    if (!rest.empty() && rest.front() == '"') {
      const std::string text = Quoted(rest, "texte invalide");
      // Nothing but blanks may follow the closing quote.
      if (!TrimBlanks(rest).empty()) Fail("texte invalide");
      key.values.Set(name, StoredValue::FromText(text));
    } else if (StartsWithNoCase(rest, "dword:")) {
      key.values.Set(name, Dword(rest.substr(6)));
    } else if (StartsWithNoCase(rest, "hex:")) {
      key.values.Set(name, Hex(rest.substr(4)));
    } else {
      Fail("type de valeur non reconnu");
    }
  }

  StoredValue Dword(std::string_view digits) const {
    digits = TrimBlanks(digits);
    // Exactly eight hex digits: "0000001f" gives 31, while "1f" fails.
    if (digits.size() != 8) Fail("valeur dword invalide");
    uint32_t value = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) Fail("valeur dword invalide");
      value = (value << 4) | static_cast<uint32_t>(d);
    }
    StoredValue v;
    v.kind = StoredValue::Kind::Integer;
    v.integer = value;
    return v;
  }

  StoredValue Hex(std::string_view first) {
    std::string list;
    std::string_view part = TrimBlanks(first);
    // A trailing '\' continues the list on the next line, which NextLine counts: "00,01,\" then
    // "02" gives "00,01,02".
    while (!part.empty() && part.back() == '\\') {
      list += part.substr(0, part.size() - 1);
      std::string_view next;
      if (!NextLine(next)) Fail("liste hex interrompue");
      part = TrimBlanks(next);
    }
    list += part;

    StoredValue v;
    v.kind = StoredValue::Kind::Binary;
    std::string_view items = list;
    // An empty list, as in "hex:", gives zero bytes.
    while (!items.empty()) {
      const size_t comma = items.find(',');
      const std::string_view item = TrimBlanks(items.substr(0, comma));
      // Each item is exactly two hex digits: "00, ff" gives bytes 0 and 255, and "f" fails.
      if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
        Fail("octets hex invalides");
      v.bytes.push_back(static_cast<uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
      if (comma == std::string_view::npos) break;
      items.remove_prefix(comma + 1);
      // A trailing comma, as in "00,", fails instead of ending the list.
      if (TrimBlanks(items).empty()) Fail("octets hex invalides");
    }
    return v;
  }

  std::string_view text_;
  std::string_view fileName_;
  size_t position_ = 0;
  int lineNumber_ = 0;
};

std::string Escaped(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Only backslash and quote are escaped, matching what Quoted accepts.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

RegeditDocument ParseRegedit(std::string_view text, std::string_view fileName) {
  return Parser(text, fileName).Parse();
}

std::string FormatRegedit(const RegeditDocument& document) {
  std::string out(kHeader);
  out += "\n\n";
  for (const RegeditKey& key : document.keys) {
    out += "[" + key.path + "]\n";
    for (const NamedValue& v : key.values.all()) {
      out += Escaped(v.name) + "=";
      switch (v.value.kind) {
        case StoredValue::Kind::Integer:
          // Eight lowercase hex digits: 31 is written "dword:0000001f".
          out += Format("dword:%08x", v.value.integer);
          break;
        case StoredValue::Kind::Binary:
          out += "hex:";
          for (size_t i = 0; i < v.value.bytes.size(); ++i)
            out += Format(i == 0 ? "%02x" : ",%02x", v.value.bytes[i]);
          break;
        case StoredValue::Kind::Text:
          out += Escaped(v.value.text);
          break;
      }
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace zelt::platform
