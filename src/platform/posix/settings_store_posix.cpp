/*
 * Supplies the user's settings store as a regedit-format file. Its path is recomputed on every
 * Open, so a change to XDG_CONFIG_HOME or HOME takes effect at the next opening.
 */
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "platform/regedit_store.h"
#include "platform/settings_store.h"

namespace zelt::platform {
namespace {

// $XDG_CONFIG_HOME (when absolute) or ~/.config, read at each opening.
std::string SettingsFilePath() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/ZELT32/zelt32.reg";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    return std::string(home) + "/.config/ZELT32/zelt32.reg";
  // A relative XDG_CONFIG_HOME falls through to HOME. When neither variable is usable, the code
  // ends in Raise instead of returning a path.
  Raise("Impossible de trouver le dossier des réglages (HOME et XDG_CONFIG_HOME absents)");
}

class UserFileOpener final : public SettingsStoreOpener {
 public:
  std::unique_ptr<SettingsStore> Open() const override {
    return platform::RegeditFileOpener(SettingsFilePath()).Open();
  }
};

}  // namespace

const SettingsStoreOpener& UserSettingsStore() {
  // A function-local static, so every caller shares the same opener.
  static const UserFileOpener opener;
  return opener;
}

}  // namespace zelt::platform
