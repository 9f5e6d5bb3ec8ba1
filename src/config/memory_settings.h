// A settings store held in memory, with the registry's rules (names without regard to case,
// stored kinds, the same error texts). Used by tests and by tools that must not touch the
// user's settings. Every store opened from one MemorySettings shares its values; not
// synchronised (one thread at a time).
#pragma once

#include <memory>

#include "platform/settings_store.h"
#include "platform/stored_values.h"

namespace zelt::config {

class MemorySettings final : public platform::SettingsStoreOpener {
 public:
  std::unique_ptr<platform::SettingsStore> Open() const override;

  platform::StoredValues& values() { return *values_; }
  // From now on every write raises, as a store the user may not write (tests).
  void FailWrites(bool fail) { *failWrites_ = fail; }
  const platform::StoredValues& values() const { return *values_; }

 private:
  std::shared_ptr<platform::StoredValues> values_ = std::make_shared<platform::StoredValues>();
  std::shared_ptr<bool> failWrites_ = std::make_shared<bool>(false);
};

}  // namespace zelt::config
