// The REGEDIT4 text form of settings keys, the Linux form of the settings store:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\SOFTWARE\ZELT32]
//   "Port"=dword:00000001
//   "LastAlpha"=hex:00,00,00,00,00,00,34,40
//   "Name"="text, with \\ and \" escaped"
//
// Lines may end with LF or CR LF. Blank lines and comment lines (';') are ignored; a hex list
// may go on over several lines, each but the last ending with '\'. A value given twice keeps
// the last one. Key paths match without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/stored_values.h"

namespace zelt::platform {

struct RegeditKey {
  std::string path;  // "HKEY_CURRENT_USER\SOFTWARE\ZELT32"
  StoredValues values;
};

struct RegeditDocument {
  std::vector<RegeditKey> keys;

  const RegeditKey* FindKey(std::string_view path) const;
  // The key of that path, appended empty when missing.
  RegeditKey& Key(std::string_view path);
};

// Reads the whole text. Anything else than the form above, a missing header or a last line
// without its line end (a truncated file) raises DriverError naming `fileName` and the line.
RegeditDocument ParseRegedit(std::string_view text, std::string_view fileName);

// The text of the document: header, then each key with its values in order, LF line ends.
// Names and texts must not hold line ends (the store refuses them before).
std::string FormatRegedit(const RegeditDocument& document);

}  // namespace zelt::platform
