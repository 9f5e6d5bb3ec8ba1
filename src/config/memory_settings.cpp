/*
 * Keeps settings in memory. Every store opened from one MemorySettings reads and writes the same
 * shared StoredValues. Every store also checks the same shared write-failure flag. Before each
 * write, a store checks that flag and raises instead of writing when it is set. So calling
 * FailWrites on the MemorySettings also affects stores that were opened earlier, and reads keep
 * working while the flag is set.
 */
#include "config/memory_settings.h"

#include <string>

#include "common/error.h"

namespace zelt::config {
namespace {

class MemoryStore final : public platform::SettingsStore {
 public:
  MemoryStore(std::shared_ptr<platform::StoredValues> values, std::shared_ptr<bool> failWrites)
      : values_(std::move(values)), failWrites_(std::move(failWrites)) {}

  bool Exists(std::string_view name) const override { return values_->Find(name) != nullptr; }
  int32_t ReadInteger(std::string_view name) const override { return values_->ReadInteger(name); }
  double ReadFloat(std::string_view name) const override { return values_->ReadFloat(name); }
  std::string ReadText(std::string_view name) const override { return values_->ReadText(name); }
  void WriteInteger(std::string_view name, int32_t value) override {
    Writable(name);
    values_->Set(name, platform::StoredValue::FromInteger(value));
  }
  void WriteFloat(std::string_view name, double value) override {
    Writable(name);
    values_->Set(name, platform::StoredValue::FromFloat(value));
  }
  void WriteText(std::string_view name, std::string_view value) override {
    Writable(name);
    values_->Set(name, platform::StoredValue::FromText(value));
  }

 private:
  // Each write calls this before Set, so a refused write raises with the value's name and leaves
  // the stored value as it was.
  void Writable(std::string_view name) const {
    if (*failWrites_) Raise("Ecriture impossible dans la base de registre : " + std::string(name));
  }

  std::shared_ptr<platform::StoredValues> values_;
  std::shared_ptr<bool> failWrites_;
};

}  // namespace

std::unique_ptr<platform::SettingsStore> MemorySettings::Open() const {
  // The new store shares both pointers rather than copying the values, so whatever one store
  // writes, another store, or values(), sees at once.
  return std::make_unique<MemoryStore>(values_, failWrites_);
}

}  // namespace zelt::config
