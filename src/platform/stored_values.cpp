/*
 * Builds typed values and keeps one key's values in a list searched by name without regard to
 * case. The typed readers check presence, then kind and, for floats, a length of eight bytes
 * before decoding, and raise the store's shared error texts.
 */
#include "platform/stored_values.h"

#include <bit>

#include "common/error.h"
#include "common/same_name.h"
#include "platform/settings_store.h"

namespace zelt::platform {

StoredValue StoredValue::FromInteger(int32_t value) {
  StoredValue v;
  v.kind = Kind::Integer;
  // The bit pattern is kept as it is: -1 is stored as 0xFFFFFFFF, and ReadInteger's cast turns it
  // back into -1.
  v.integer = static_cast<uint32_t>(value);
  return v;
}

StoredValue StoredValue::FromFloat(double value) {
  StoredValue v;
  v.kind = Kind::Binary;
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  // Least significant byte first: byte i holds bits 8i to 8i+7 of the double.
  for (int i = 0; i < 8; ++i) v.bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return v;
}

StoredValue StoredValue::FromText(std::string_view value) {
  StoredValue v;
  v.kind = Kind::Text;
  v.text = std::string(value);
  return v;
}

const StoredValue* StoredValues::Find(std::string_view name) const {
  for (const NamedValue& v : values_)
    if (SameName(v.name, name)) return &v.value;
  return nullptr;
}

void StoredValues::Set(std::string_view name, StoredValue value) {
  for (NamedValue& v : values_) {
    if (SameName(v.name, name)) {
      v.value = std::move(value);
      return;
    }
  }
  // No name matched in any capitals, so the value is appended with the spelling given, at the end
  // of first-write order.
  values_.push_back({std::string(name), std::move(value)});
}

namespace {
// Presence is tested before kind, so a missing value reports MissingValueText and the null pointer
// is never dereferenced.
const StoredValue& Expect(const StoredValue* value, StoredValue::Kind kind, std::string_view name) {
  if (value == nullptr) Raise(platform::MissingValueText(name));
  if (value->kind != kind) Raise(platform::InvalidKindText(name));
  return *value;
}
}  // namespace

int32_t StoredValues::ReadInteger(std::string_view name) const {
  return static_cast<int32_t>(Expect(Find(name), StoredValue::Kind::Integer, name).integer);
}

double StoredValues::ReadFloat(std::string_view name) const {
  const StoredValue& v = Expect(Find(name), StoredValue::Kind::Binary, name);
  if (v.bytes.size() != 8) Raise(platform::InvalidKindText(name));
  uint64_t bits = 0;
  // Walks from byte 7 down so that byte 0 ends up lowest, undoing FromFloat's order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | v.bytes[static_cast<size_t>(i)];
  return std::bit_cast<double>(bits);
}

std::string StoredValues::ReadText(std::string_view name) const {
  return Expect(Find(name), StoredValue::Kind::Text, name).text;
}

}  // namespace zelt::platform
