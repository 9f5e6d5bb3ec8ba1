// Whole-file replacement in one step: the text is written and flushed to a file beside the
// target, which is then renamed over it, so readers see the old file or the new one, never a
// part. Linux only.
#pragma once

#include <string>

namespace zelt::sim {

// Raises DriverError ("Cannot write <path>") on failure; the target is then untouched.
void ReplaceFile(const std::string& path, const std::string& text);

// The same for a file only read while the simulator runs: readers still see the old file or the
// new one, but nothing waits for the disk, so that a file rewritten after every order does not
// slow the controller's answers (a crash may lose it).
void ReplaceFileForReaders(const std::string& path, const std::string& text);

}  // namespace zelt::sim
