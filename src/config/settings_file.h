// The settings file: "zelt32.ini" in the folder "ZELT32" of the user's documents folder. Read
// for values the settings store lacks (config/settings_migration.h) and rewritten by the
// configuration entry. Without a documents folder there is no settings file: it is neither
// read nor written, never put at the root of the file system.
#pragma once

#include <string>
#include <string_view>

#include "diag/log.h"

namespace zelt::config {

inline constexpr const char* kNoSettingsFileText =
    "Dossier Documents introuvable : fichier zelt32.ini ni lu ni écrit";

// The settings file's path under `documentsFolder` (platform::DocumentsFolder()); the folder
// "ZELT32" is created when missing. Raises DriverError(kNoSettingsFileText) when
// `documentsFolder` is empty: for callers that must write the file.
std::string SettingsFilePath(const std::string& documentsFolder);

// For readers that only look in the file for values the store lacks: the same path, or, with
// no documents folder, an empty path after logging kNoSettingsFileText at `place`. An IniFile
// on the empty path reads as a missing file: every key gives its default.
std::string SettingsFilePathToRead(const std::string& documentsFolder, Log& log,
                                   std::string_view place);

}  // namespace zelt::config
