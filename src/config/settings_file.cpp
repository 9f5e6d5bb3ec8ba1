#include "config/settings_file.h"

#include "platform/files.h"

namespace zelt::config {

std::string SettingsFilePath(const std::string& documentsFolder) {
  const std::string folder = documentsFolder + platform::PathSeparator() + "ZELT32";
  platform::CreateFolders(folder);
  return folder + platform::PathSeparator() + "zelt32.ini";
}

}  // namespace zelt::config
