// The system's file open and save dialogs for a FileQuestion. Main thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/form.h"

namespace zelt::platform::views {

// "INI|*.INI" (description|pattern pairs) as the dialogs' filter: "INI\0*.INI\0\0". A
// description without its pattern gets the pattern "*.*".
std::wstring DialogFilter(std::string_view filter);

// The chosen path (UTF-8), or nothing when the user cancelled. A save asks before replacing
// an existing file; both add the default extension to a name typed without one.
std::optional<std::string> ChooseFile(const FileQuestion& question, HWND owner);

}  // namespace zelt::platform::views
