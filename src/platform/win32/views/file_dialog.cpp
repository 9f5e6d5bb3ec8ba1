/*
 * Converts a bar-separated filter into the NUL-separated list the common dialogs read, then runs
 * the system open or save dialog for a FileQuestion and returns the picked path as UTF-8.
 */
#include "platform/win32/views/file_dialog.h"

#include <commdlg.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace zelt::platform::views {

std::wstring DialogFilter(std::string_view filter) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Using <= makes a trailing bar yield one empty last part: "INI|*.INI|" splits into "INI",
  // "*.INI" and "".
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    const size_t end = bar == std::string_view::npos ? filter.size() : bar;
    parts.push_back(filter.substr(start, end - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::wstring text;
  for (size_t i = 0; i < parts.size(); i += 2) {
    // That lone empty description is dropped, so the example above ends after "*.INI"; an empty
    // filter gives just the final NUL.
    if (parts[i].empty() && i + 1 >= parts.size()) break;
    text += Wide(parts[i]);
    text += L'\0';
    text += i + 1 < parts.size() ? Wide(parts[i + 1]) : std::wstring(L"*.*");
    text += L'\0';
  }
  text += L'\0';
  return text;
}

std::optional<std::string> ChooseFile(const FileQuestion& question, HWND owner) {
  const std::wstring filter = DialogFilter(question.filter);
  const std::wstring extension = Wide(question.defaultExtension);
  std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  BOOL chosen = FALSE;
  if (question.save) {
    dialog.Flags |= OFN_OVERWRITEPROMPT;
    chosen = GetSaveFileNameW(&dialog);
  } else {
    dialog.Flags |= OFN_FILEMUSTEXIST;
    chosen = GetOpenFileNameW(&dialog);
  }
  // FALSE also comes when the dialog fails, not only on cancel.
  if (!chosen) return std::nullopt;
  return Narrow(path.data());
}

}  // namespace zelt::platform::views
