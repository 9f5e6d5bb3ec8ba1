// File-system seam: the documents folder, folder creation and the log's line append.
// Paths are UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace zelt::platform {

// The separator of path components ('\\' on Windows, '/' elsewhere).
char PathSeparator();

// The user's documents folder. Windows: the shell's personal folder. Linux:
// XDG_DOCUMENTS_DIR, else $HOME/Documents. Empty when it cannot be found.
std::string DocumentsFolder();

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// Appends one line (CR LF added) to the file, creating it when missing. On Windows the text is
// written in the system's ANSI code page. Returns false when the file cannot be opened or
// written (locked by another program, for instance).
bool AppendLine(const std::string& path, std::string_view utf8Text);

}  // namespace zelt::platform
