// The one table of the driver's settings: for each, its name in the settings store, its
// section and key in the settings file, its kind, its default, its range rule and where it lands
// in memory. The connection's start-up reads the rows in table order (config/startup_settings.h);
// the setup dialog and the configuration entry read and write the same rows.
#pragma once

#include <span>
#include <string_view>

#include "config/link_settings.h"
#include "config/settings_migration.h"
#include "config/settings_records.h"

namespace zelt {
class Log;
}

namespace zelt::config {

inline constexpr const char* kZeroAlphaResolutionText =
    "Fatal : La résolution en Alpha est nulle ! Verifier dans le panneau de configuration...";
inline constexpr const char* kZeroDeltaResolutionText =
    "Fatal : La résolution en Delta est nulle ! Verifier dans le panneau de configuration...";

enum class SettingKind {
  Bool,         // store: DWORD 0/1; file: a boolean
  Integer,      // store: DWORD; file: an integer, scaled by the rule and range-checked
  Float,        // store: 8-byte double; file: a number
  IntegerText,  // store: DWORD; file: a text converted to an integer (a non-number raises)
  FloatText,    // store: 8-byte double; file: a text converted to a number (a non-number raises)
};

// What the start-up fills from the rows, and what the rows' landing functions may use.
struct StartupValues {
  SettingsRecords settings;
  LinkSettings link;
  bool TelescopeZenithOuest = false;
  double LastAlpha = 0;  // position stored at the last close, radians
  double LastDelta = 0;
  // Set by the reader before the walk: whether "Port" was in the store (the auto search switch
  // counts only then), and the log the landing functions write their lines to (may be null).
  bool portStored = false;
  Log* log = nullptr;
};

struct SettingRow {
  std::string_view name;     // value name in the settings store
  std::string_view section;  // settings-file section; empty: store only (never migrated)
  std::string_view key;      // settings-file key
  SettingKind kind;
  double defaultValue;           // Bool, Integer and Float kinds (a Bool's default is 0 or 1)
  std::string_view defaultText;  // the text kinds' default, as the file would hold it
  IntegerRule rule;              // Integer kinds
  bool lenient;                  // absent or unreadable: not landed, no error
  // Stores the value read into `values`; may raise (a value that must not be used).
  void (*land)(StartupValues& values, double value);
};

// Every row, in the order the start-up reads them.
std::span<const SettingRow> SettingsTable();
// The row of that store name (any capitals), or null.
const SettingRow* FindSetting(std::string_view name);

// The settings only the configuration entry reads and writes (the start-up does not read them):
// Raq_Can, ReducAlpha, ReducDelta, Longitude, Latitude, Altitude. They land nowhere in memory
// (`land` is null).
std::span<const SettingRow> ConfigurationOnlySettings();
// The row of that name in either table, or null.
const SettingRow* FindAnySetting(std::string_view name);

// Reads one row by the migration rule: the store's value, else the settings file's (written to
// the store), else the default; store-only rows give the default when absent. Booleans read as
// 0 or 1. Raises what SettingsMigration raises.
double ReadSetting(SettingsMigration& read, const SettingRow& row);

}  // namespace zelt::config
