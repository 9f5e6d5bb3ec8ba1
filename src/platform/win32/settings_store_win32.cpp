/*
 * Keeps user settings as named values under HKEY_CURRENT_USER\SOFTWARE\ZELT32, with one key opened
 * per RegistryStore. Integers are stored as REG_DWORD, floats as the eight raw bytes of a double
 * in REG_BINARY, and text as UTF-16 REG_SZ. Each read checks the stored type, and for numbers the
 * size, and problems are reported through Raise with the value's name. UserSettingsStore hands out
 * one shared opener whose Open makes a fresh store each time.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "common/error.h"
#include "platform/settings_store.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {
namespace {

// Converts UTF-16 to UTF-8 by the usual measure-then-convert pair of calls; empty input gives an
// empty string.
std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

// The registry compares value names without regard to case and keeps the spelling of the
// first writer, which is the store's rule as it stands.
class RegistryStore final : public SettingsStore {
 public:
  RegistryStore() {
    // Creates the key when it is absent and opens it either way, with rights only to query and set
    // values.
    const LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ZELT32", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    if (status != ERROR_SUCCESS) Raise("Failed to create key SOFTWARE\\ZELT32");
  }
  ~RegistryStore() override { RegCloseKey(key_); }
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  bool Exists(std::string_view name) const override {
    // Asking for no type or data is enough to learn whether the value exists.
    return RegQueryValueExW(key_, Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
  }

  int32_t ReadInteger(std::string_view name) const override {
    DWORD value = 0;
    Query(name, REG_DWORD, &value, sizeof value);
    // The stored bits are read as signed: 0xFFFFFFFF comes back as -1, matching WriteInteger's
    // cast.
    return static_cast<int32_t>(value);
  }

  double ReadFloat(std::string_view name) const override {
    unsigned char bytes[8];
    Query(name, REG_BINARY, bytes, sizeof bytes);
    double value;
    std::memcpy(&value, bytes, sizeof value);  // Windows is little-endian
    return value;
  }

  std::string ReadText(std::string_view name) const override {
    const std::wstring wideName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    // A first call with no buffer only learns the type and the byte size.
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      Raise(MissingValueText(name));
    if (type != REG_SZ && type != REG_EXPAND_SZ) Raise(InvalidKindText(name));
    // One unit more than the stored size allows for data stored without a terminator: 10 bytes
    // give 6 units, and got starts at 12.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(text.data()), &got) != ERROR_SUCCESS)
      Raise(MissingValueText(name));
    // got now holds the bytes actually returned; trailing nulls, including the stored terminator,
    // are then dropped.
    text.resize(got / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return Narrow(text);
  }

  void WriteInteger(std::string_view name, int32_t value) override {
    const DWORD dword = static_cast<DWORD>(value);
    Set(name, REG_DWORD, &dword, sizeof dword);
  }

  void WriteFloat(std::string_view name, double value) override {
    Set(name, REG_BINARY, &value, sizeof value);
  }

  void WriteText(std::string_view name, std::string_view value) override {
    const std::wstring text = Wide(value);
    // The size counts the terminator: "ab" is stored as 6 bytes.
    Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  // Reads a value that must be of `type` and exactly `size` bytes long.
  void Query(std::string_view name, DWORD type, void* data, DWORD size) const {
    const std::wstring wideName = Wide(name);
    DWORD storedType = 0;
    DWORD storedSize = 0;
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &storedType, nullptr, &storedSize) !=
        ERROR_SUCCESS)
      Raise(MissingValueText(name));
    // A value with the right name but another type or size, such as a REG_DWORD read as a float,
    // is an invalid kind.
    if (storedType != type || storedSize != size) Raise(InvalidKindText(name));
    // The type and size are checked again after the read, because the value can change between the
    // two calls.
    if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &storedType, static_cast<BYTE*>(data),
                         &storedSize) != ERROR_SUCCESS ||
        storedType != type || storedSize != size)
      Raise(InvalidKindText(name));
  }

  void Set(std::string_view name, DWORD type, const void* data, DWORD size) {
    if (RegSetValueExW(key_, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) !=
        ERROR_SUCCESS)
      Raise(WriteFailedText(name));
  }

  HKEY key_ = nullptr;
};

class RegistryOpener final : public SettingsStoreOpener {
 public:
  std::unique_ptr<SettingsStore> Open() const override { return std::make_unique<RegistryStore>(); }
};

}  // namespace

const SettingsStoreOpener& UserSettingsStore() {
  static const RegistryOpener opener;
  return opener;
}

}  // namespace zelt::platform
