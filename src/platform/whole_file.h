// Whole-file reading and atomic replacement, for the small text files the driver rewrites
// (settings file, settings store on Linux, parameter and PEC files). Paths are UTF-8.
// Callable from any thread; two writers of one file at the same time leave one of the two
// contents, never a mix.
#pragma once

#include <string>
#include <string_view>

namespace zelt::platform {

enum class FileReadResult { Ok, Missing, Failed };

// Reads every byte of the file into `content` (bytes as they are, no line-end translation).
// Missing: the file or its folder does not exist. Failed: it exists but cannot be read.
FileReadResult ReadWholeFile(const std::string& path, std::string& content);

// Replaces the file's content in one step: the content goes to a temporary file in the same
// folder, which is flushed to the disk and then renamed over the target. A reader sees the old
// or the new content, and a crash leaves one of the two. The folder must exist. Returns false,
// with the target untouched and the temporary file removed, when any step fails.
bool ReplaceFileContent(const std::string& path, std::string_view content);

}  // namespace zelt::platform
