// The settings store of an INDI session: the user's own store is read, never written. Values the
// session writes (its mount options, site, park position, pier side, last position) go to a store
// of INDI's own beside INDI's configuration, and are read back from there first, so that the
// driver's other hosts keep the user's settings as they were.
// Threads: as platform::SettingsStore (one store object per thread at a time).
#pragma once

#include <memory>

#include "platform/settings_store.h"

namespace zelt::indi {

class SettingsOverlay final : public platform::SettingsStoreOpener {
 public:
  // Both openers outlive this one.
  SettingsOverlay(const platform::SettingsStoreOpener& own,
                  const platform::SettingsStoreOpener& user)
      : own_(own), user_(user) {}
  std::unique_ptr<platform::SettingsStore> Open() const override;

 private:
  const platform::SettingsStoreOpener& own_;
  const platform::SettingsStoreOpener& user_;
};

}  // namespace zelt::indi
