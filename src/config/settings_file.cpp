/*
 * Builds the settings file's path under the documents folder and creates its folder. Readers with
 * no documents folder get an empty path and a log line instead of an error.
 */
#include "config/settings_file.h"

#include "common/error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zelt::config {

std::string SettingsFilePath(const std::string& documentsFolder) {
  const std::string folder = platform::JoinPath(documentsFolder, "ZELT32");
  if (folder.empty()) Raise(kNoSettingsFileText);
  platform::CreateFolders(folder);
  return platform::JoinPath(folder, "zelt32.ini");
}

std::string SettingsFilePathToRead(const std::string& documentsFolder, Log& log,
                                   std::string_view place) {
  if (documentsFolder.empty()) {
    log.LogLine(place, kNoSettingsFileText);
    return {};
  }
  return SettingsFilePath(documentsFolder);
}

}  // namespace zelt::config
