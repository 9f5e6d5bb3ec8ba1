// The migration rule of the settings, value by value: when the settings store has the value,
// it is read and used; otherwise the settings file's key is read with the default, used, and
// written to the store under the store's name. Values without a settings-file key ("store
// only") give their default when absent and are not written.
//
// Errors (DriverError): a stored value of another kind ("Invalid data type for 'Name'"); a
// settings-file text that is no number, for the keys read as text (the message names the
// text, the section, the key and the file); a value outside its range ("Range check error :
// Name = value (min..max)"), checked before anything is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/ini_file.h"
#include "platform/settings_store.h"

namespace zelt::config {

// What an integer setting must satisfy. A settings-file value is first multiplied by `scale`
// (a file that holds seconds for a store value in milliseconds).
struct IntegerRule {
  int64_t scale = 1;
  int64_t min = INT32_MIN;
  int64_t max = INT32_MAX;
};

class SettingsMigration {
 public:
  SettingsMigration(platform::SettingsStore& store, const IniFile& file)
      : store_(store), file_(file) {}

  // File key read as an integer, float or boolean directly (a non-number gives the default).
  int32_t Integer(std::string_view name, std::string_view section, std::string_view key,
                  int32_t defaultValue, const IntegerRule& rule = {});
  double Float(std::string_view name, std::string_view section, std::string_view key,
               double defaultValue);
  bool Bool(std::string_view name, std::string_view section, std::string_view key,
            bool defaultValue);

  // File key read as text (default `defaultText`) and converted; a non-number raises.
  int32_t IntegerFromText(std::string_view name, std::string_view section, std::string_view key,
                          std::string_view defaultText);
  double FloatFromText(std::string_view name, std::string_view section, std::string_view key,
                       std::string_view defaultText);

  // Store-only values.
  int32_t StoreInteger(std::string_view name, int32_t defaultValue,
                       const IntegerRule& rule = {}) const;
  bool StoreBool(std::string_view name, bool defaultValue) const;
  double StoreFloat(std::string_view name, double defaultValue) const;

  platform::SettingsStore& store() { return store_; }
  const IniFile& file() const { return file_; }

 private:
  std::string Where(std::string_view section, std::string_view key) const;

  platform::SettingsStore& store_;
  const IniFile& file_;
};

// Raises the range error naming the value when `value` lies outside [rule.min, rule.max].
int32_t CheckSettingRange(std::string_view name, int64_t value, const IntegerRule& rule);

}  // namespace zelt::config
