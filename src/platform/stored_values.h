// The values of one settings key held in memory: names in their stored spelling and first-write
// order, each with its stored kind. Shared by the in-memory store and the REGEDIT4 file store;
// the typed readers apply the store's kind rules and error texts (platform/settings_store.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::platform {

struct StoredValue {
  enum class Kind { Integer, Binary, Text };
  Kind kind = Kind::Integer;
  uint32_t integer = 0;        // Integer
  std::vector<uint8_t> bytes;  // Binary
  std::string text;            // Text

  static StoredValue FromInteger(int32_t value);
  static StoredValue FromFloat(double value);  // 8 bytes, little-endian IEEE double
  static StoredValue FromText(std::string_view value);
  bool operator==(const StoredValue&) const = default;
};

struct NamedValue {
  std::string name;
  StoredValue value;
};

class StoredValues {
 public:
  // The value of that name in any capitals, or null.
  const StoredValue* Find(std::string_view name) const;
  // Replaces the value of that name (keeping its stored spelling) or appends a new one.
  void Set(std::string_view name, StoredValue value);
  const std::vector<NamedValue>& all() const { return values_; }

  // Typed reads: MissingValueText when absent, InvalidKindText for another kind.
  int32_t ReadInteger(std::string_view name) const;
  double ReadFloat(std::string_view name) const;
  std::string ReadText(std::string_view name) const;

 private:
  std::vector<NamedValue> values_;
};

}  // namespace zelt::platform
