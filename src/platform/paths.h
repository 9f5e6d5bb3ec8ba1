// Path building for the files the driver keeps under the user's documents folder (log folder,
// settings file). Pure text; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelt::platform {

// `folder` and `name` joined by one separator, none added when `folder` already ends with one
// ('/' or this platform's separator). An empty `folder` gives an empty path: a path built from
// no folder is no path (never the root of the file system, never the working folder).
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace zelt::platform
