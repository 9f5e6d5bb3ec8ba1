/*
 * Reads each setting from the settings store when it is there, and otherwise from the settings
 * file with its default. A value taken from the file is copied into the store, so later reads find
 * it there. Integers are range-checked against an IntegerRule, after scaling when they come from
 * the file, and the check raises before the store is written. Keys read as text are parsed, and
 * raise with the text and the file location when they are no number. The Store readers never
 * consult the file and never write.
 */
#include "config/settings_migration.h"

#include <cmath>

#include "common/error.h"
#include "common/format.h"

namespace zelt::config {

int32_t CheckSettingRange(std::string_view name, int64_t value, const IntegerRule& rule) {
  // The check runs in 64 bits, so a scaled file value is tested before it is narrowed. For
  // example, 3000000 seconds × 1000 = 3000000000 is above INT32_MAX and raises instead of
  // wrapping.
  if (value < rule.min || value > rule.max)
    Raise(Format("%s : %s = %d (%d..%d)", kRangeErrorText, name, value, rule.min, rule.max));
  return static_cast<int32_t>(value);
}

std::string SettingsMigration::Where(std::string_view section, std::string_view key) const {
  return Format("clé %s de la section [%s] du fichier '%s'", key, section, file_.path());
}

int32_t SettingsMigration::Integer(std::string_view name, std::string_view section,
                                   std::string_view key, int32_t defaultValue,
                                   const IntegerRule& rule) {
  // A stored value is checked against the rule but never scaled. Only values from the file are
  // multiplied by scale.
  if (store_.Exists(name)) return CheckSettingRange(name, store_.ReadInteger(name), rule);
  // The value is widened to 64 bits before scaling: 2 seconds in the file with scale 1000 becomes
  // 2000 and is stored as milliseconds.
  const int64_t fromFile = static_cast<int64_t>(file_.ReadInteger(section, key, defaultValue));
  const int32_t value = CheckSettingRange(name, fromFile * rule.scale, rule);
  // Written only after CheckSettingRange has passed, so a value out of range never reaches the
  // store.
  store_.WriteInteger(name, value);
  return value;
}

double SettingsMigration::Float(std::string_view name, std::string_view section,
                                std::string_view key, double defaultValue) {
  if (store_.Exists(name)) return store_.ReadFloat(name);
  const double value = file_.ReadFloat(section, key, defaultValue);
  store_.WriteFloat(name, value);
  return value;
}

bool SettingsMigration::Bool(std::string_view name, std::string_view section, std::string_view key,
                             bool defaultValue) {
  if (store_.Exists(name)) return store_.ReadBool(name);
  const bool value = file_.ReadBool(section, key, defaultValue);
  store_.WriteBool(name, value);
  return value;
}

int32_t SettingsMigration::IntegerFromText(std::string_view name, std::string_view section,
                                           std::string_view key, std::string_view defaultText) {
  // A stored value skips text parsing and range checks, and comes back as the store holds it.
  if (store_.Exists(name)) return store_.ReadInteger(name);
  const std::string text = file_.ReadString(section, key, defaultText);
  int64_t value = 0;
  // A number outside int32 raises just like a text that is no number, before anything is written.
  if (!ParseInt64(text, value) || value < INT32_MIN || value > INT32_MAX)
    Raise(Format("'%s' n'est pas un entier valide : %s", text, Where(section, key)));
  store_.WriteInteger(name, static_cast<int32_t>(value));
  return static_cast<int32_t>(value);
}

double SettingsMigration::FloatFromText(std::string_view name, std::string_view section,
                                        std::string_view key, std::string_view defaultText) {
  if (store_.Exists(name)) return store_.ReadFloat(name);
  const std::string text = file_.ReadString(section, key, defaultText);
  double value = 0;
  // Infinities and NaN are refused as well, so only finite values are stored.
  if (!ParseDouble(text, value) || !std::isfinite(value))
    Raise(Format("'%s' n'est pas un nombre valide : %s", text, Where(section, key)));
  store_.WriteFloat(name, value);
  return value;
}

int32_t SettingsMigration::StoreInteger(std::string_view name, int32_t defaultValue,
                                        const IntegerRule& rule) const {
  // A store-only value that is absent gives the default and is not created in the store.
  if (!store_.Exists(name)) return defaultValue;
  return CheckSettingRange(name, store_.ReadInteger(name), rule);
}

bool SettingsMigration::StoreBool(std::string_view name, bool defaultValue) const {
  return store_.Exists(name) ? store_.ReadBool(name) : defaultValue;
}

double SettingsMigration::StoreFloat(std::string_view name, double defaultValue) const {
  return store_.Exists(name) ? store_.ReadFloat(name) : defaultValue;
}

}  // namespace zelt::config
