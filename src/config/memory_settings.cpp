#include "config/memory_settings.h"

namespace zelt::config {
namespace {

class MemoryStore final : public platform::SettingsStore {
 public:
  explicit MemoryStore(std::shared_ptr<platform::StoredValues> values)
      : values_(std::move(values)) {}

  bool Exists(std::string_view name) const override { return values_->Find(name) != nullptr; }
  int32_t ReadInteger(std::string_view name) const override { return values_->ReadInteger(name); }
  double ReadFloat(std::string_view name) const override { return values_->ReadFloat(name); }
  std::string ReadText(std::string_view name) const override { return values_->ReadText(name); }
  void WriteInteger(std::string_view name, int32_t value) override {
    values_->Set(name, platform::StoredValue::FromInteger(value));
  }
  void WriteFloat(std::string_view name, double value) override {
    values_->Set(name, platform::StoredValue::FromFloat(value));
  }
  void WriteText(std::string_view name, std::string_view value) override {
    values_->Set(name, platform::StoredValue::FromText(value));
  }

 private:
  std::shared_ptr<platform::StoredValues> values_;
};

}  // namespace

std::unique_ptr<platform::SettingsStore> MemorySettings::Open() const {
  return std::make_unique<MemoryStore>(values_);
}

}  // namespace zelt::config
