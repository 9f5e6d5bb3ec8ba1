/*
 * Layers the session's own settings store over the user's. A name is read from the own store when
 * that store holds it, else from the user's store when that one holds it. Every write goes to the
 * own store only.
 */
#include "indi/settings_overlay.h"

#include "common/error.h"

namespace zelt::indi {
namespace {

class OverlayStore final : public platform::SettingsStore {
 public:
  OverlayStore(std::unique_ptr<platform::SettingsStore> own,
               std::unique_ptr<platform::SettingsStore> user)
      : own_(std::move(own)), user_(std::move(user)) {}

  bool Exists(std::string_view name) const override {
    // A name counts as present when either store holds it; an absent user store is treated as
    // empty.
    return own_->Exists(name) || (user_ && user_->Exists(name));
  }
  int32_t ReadInteger(std::string_view name) const override { return From(name).ReadInteger(name); }
  double ReadFloat(std::string_view name) const override { return From(name).ReadFloat(name); }
  std::string ReadText(std::string_view name) const override { return From(name).ReadText(name); }
  void WriteInteger(std::string_view name, int32_t value) override {
    own_->WriteInteger(name, value);
  }
  void WriteFloat(std::string_view name, double value) override { own_->WriteFloat(name, value); }
  void WriteText(std::string_view name, std::string_view value) override {
    own_->WriteText(name, value);
  }

 private:
  // A missing value is read from the session's store, which raises the store's own text.
  const platform::SettingsStore& From(std::string_view name) const {
    // The own store wins when both hold a name, so a value the session wrote overrides the user's.
    if (own_->Exists(name) || !user_ || !user_->Exists(name)) return *own_;
    return *user_;
  }

  std::unique_ptr<platform::SettingsStore> own_;
  std::unique_ptr<platform::SettingsStore> user_;
};

}  // namespace

std::unique_ptr<platform::SettingsStore> SettingsOverlay::Open() const {
  std::unique_ptr<platform::SettingsStore> user;
  try {
    user = user_.Open();
  } catch (const DriverError&) {
    // A user store that cannot be read leaves the session with its own values.
  }
  // Only a DriverError from the user store is caught; a failure to open the own store goes on to
  // the caller.
  return std::make_unique<OverlayStore>(own_.Open(), std::move(user));
}

}  // namespace zelt::indi
