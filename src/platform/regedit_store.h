// The settings store kept in a REGEDIT4 text file (platform/regedit_file.h), the store of the
// platforms without a registry. The file holds the key `keyPath` (other keys in it are kept as
// they are). Opening reads the file, creating it when missing; every write reads the file
// again, changes the one value and replaces the file atomically (platform/whole_file.h), so
// writers through other store objects are not undone. That read-modify-write (and the creation
// of a missing file) holds the lock file "<path>.lock" beside it (platform/file_lock.h), so
// stores of other processes and threads wait for each other and no write is lost. A write that
// changes nothing leaves the file alone. A file that is unreadable, corrupt or truncated raises
// DriverError naming it and is never overwritten.
#pragma once

#include <string>
#include <string_view>

#include "platform/regedit_file.h"
#include "platform/settings_store.h"

namespace zelt::platform {

inline constexpr std::string_view kSettingsKeyPath = "HKEY_CURRENT_USER\\SOFTWARE\\ZELT32";

class RegeditFileStore final : public platform::SettingsStore {
 public:
  // The folder of `path` must exist.
  explicit RegeditFileStore(std::string path, std::string keyPath = std::string(kSettingsKeyPath));

  bool Exists(std::string_view name) const override;
  int32_t ReadInteger(std::string_view name) const override;
  double ReadFloat(std::string_view name) const override;
  std::string ReadText(std::string_view name) const override;
  void WriteInteger(std::string_view name, int32_t value) override;
  void WriteFloat(std::string_view name, double value) override;
  void WriteText(std::string_view name, std::string_view value) override;

  const std::string& path() const { return path_; }

 private:
  // The file's document; an empty one when the file is missing.
  RegeditDocument Load(bool& missing) const;
  void Save(const RegeditDocument& document) const;
  void Write(std::string_view name, StoredValue value);
  std::string LockPath() const;
  const StoredValues& Values() const;

  std::string path_;
  std::string keyPath_;
  RegeditDocument document_;  // as last read or written
};

// Opens stores on one REGEDIT4 file (the folder is created when missing).
class RegeditFileOpener final : public platform::SettingsStoreOpener {
 public:
  explicit RegeditFileOpener(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<platform::SettingsStore> Open() const override;

 private:
  std::string path_;
};

}  // namespace zelt::platform
