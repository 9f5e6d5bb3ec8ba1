// Settings store seam: the one key that holds the driver's persistent settings.
//   Windows: the current user's registry key SOFTWARE\ZELT32.
//   Linux:   a REGEDIT4-style text file, $XDG_CONFIG_HOME/ZELT32/zelt32.reg (default
//            ~/.config), rewritten as a whole and atomically on every change.
// Value names are compared without regard to case; writing a value that exists under other
// capitals keeps the stored spelling. Stored kinds:
//   Integer  32-bit DWORD (booleans too: written 0 or 1, read as true when non-zero);
//   Binary   bytes; a float is 8 bytes holding the IEEE double, little-endian;
//   Text     zero-terminated text (UTF-8 in this interface).
// Errors raise DriverError with the texts below. A store object is used by one thread at a
// time; each write has reached the persistent store when it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelt::platform {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual bool Exists(std::string_view name) const = 0;

  // Reading a missing value raises MissingValueText, a value of another kind (or a binary
  // value that is not 8 bytes long, for a float) raises InvalidKindText.
  virtual int32_t ReadInteger(std::string_view name) const = 0;
  virtual double ReadFloat(std::string_view name) const = 0;
  virtual std::string ReadText(std::string_view name) const = 0;

  // A write that fails raises WriteFailedText (or the file store's own text naming its file).
  virtual void WriteInteger(std::string_view name, int32_t value) = 0;
  virtual void WriteFloat(std::string_view name, double value) = 0;
  virtual void WriteText(std::string_view name, std::string_view value) = 0;

  bool ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }
  void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
};

// Where stores are opened. Open() opens the key, creating it when missing; it raises
// DriverError when the key cannot be opened or created (or, for the file store, when the file
// is unreadable or corrupt: the message names the file, which is left as it is).
class SettingsStoreOpener {
 public:
  virtual ~SettingsStoreOpener() = default;
  virtual std::unique_ptr<SettingsStore> Open() const = 0;
};

// The current user's settings key of this platform.
const SettingsStoreOpener& UserSettingsStore();

// The store's error texts, shared by every backend.
std::string MissingValueText(std::string_view name);  // "Failed to get data for 'Name'"
std::string InvalidKindText(std::string_view name);   // "Invalid data type for 'Name'"
std::string WriteFailedText(std::string_view name);   // "Failed to set data for 'Name'"

}  // namespace zelt::platform
