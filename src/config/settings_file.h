// The settings file: "zelt32.ini" in the folder "ZELT32" of the user's documents folder. Read
// for values the settings store lacks (config/settings_migration.h) and rewritten by the
// configuration entry.
#pragma once

#include <string>

namespace zelt::config {

// The settings file's path under `documentsFolder` (platform::DocumentsFolder()); the folder
// "ZELT32" is created when missing.
std::string SettingsFilePath(const std::string& documentsFolder);

}  // namespace zelt::config
