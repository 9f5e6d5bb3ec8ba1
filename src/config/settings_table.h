// The one table of the driver's settings: for each, its typed key, its name in the settings
// store, its section and key in the settings file (the parameter save file uses the same
// section and key), its kind, its default, its range rule, where it lands in memory, the setup
// dialog's control that shows it and the controller memory value it mirrors. Callers name a
// setting by its key (`Setting::Park_AH`), never by its text, so a misspelt setting does not
// compile. The connection's start-up reads the rows in table order (config/startup_settings.h);
// the setup dialog and the configuration entry read and write the same rows.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "config/link_settings.h"
#include "config/settings_migration.h"
#include "config/settings_records.h"

namespace zelt {
class Log;
}
namespace zelt::platform {
class SettingsStore;
}

namespace zelt::config {

inline constexpr const char* kZeroAlphaResolutionText =
    "Fatal : La résolution en Alpha est nulle ! Verifier dans le panneau de configuration...";
inline constexpr const char* kZeroDeltaResolutionText =
    "Fatal : La résolution en Delta est nulle ! Verifier dans le panneau de configuration...";

// One key per setting, in table order: the rows the start-up reads, then those only the
// configuration entry reads and writes. The keys keep the store's own names.
enum class Setting : uint8_t {
  LogEnabled,
  Port,
  FindAutoPort,
  TimeOutMs_ConnectionsWrite,
  TimeOutMs_ConnectionsRead,
  PurgeCommMethod,
  LastDelta,
  LastAlpha,
  LastAH,
  DIR_AD,
  DIR_DEC,
  Resol_AD,
  Resol_DEC,
  V_Guidage_AD,
  V_Guidage_DEC,
  V_Corr_P_AD,
  V_Corr_P_DEC,
  V_Corr_M_AD,
  V_Corr_M_DEC,
  V_Point_L_AD,
  V_Point_L_DEC,
  V_Point_R_AD,
  V_Point_R_DEC,
  Accel_AD,
  Accel_DEC,
  Backlash_Activated,
  Backlash,
  Backlash_Delta_Mode,
  Backlash_Pause,
  Park_AH,
  Park_Dec,
  Passage_Interdit,
  Monture_Allemande,
  Angle_horaire_critique_Est,
  Angle_horaire_critique_Ouest,
  Angle_horaire_Retournement,
  Rayon_minimal,
  Retournement_Autorise,
  Declinaison_Critique_Est,
  Declinaison_Critique_Ouest,
  TelescopeZenithOuest,
  Amplitude0,
  Amplitude1,
  Amplitude2,
  Amplitude3,
  Phase0,
  Phase1,
  Phase2,
  Phase3,
  Periode0,
  Periode1,
  Periode2,
  Periode3,
  PEC_Activated,
  King_Activated,
  // Read and written by the configuration entry only.
  Raq_Can,
  ReducAlpha,
  ReducDelta,
  Longitude,
  Latitude,
  Altitude,
};
inline constexpr size_t kSettingCount = static_cast<size_t>(Setting::Altitude) + 1;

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
  // The hour angle at the last close, radians; NaN when the store has none (older stores).
  double LastHourAngle = std::numeric_limits<double>::quiet_NaN();
  // Set by the reader before the walk: whether "Port" was in the store (the auto search switch
  // counts only then), and the log the landing functions write their lines to (may be null).
  bool portStored = false;
  Log* log = nullptr;
};

// How the setup dialog shows a setting, and so how its control is loaded.
enum class DialogForm : uint8_t {
  None,           // not loaded from the row (loaded by hand, or not shown)
  Check,          // check box
  ItemWhenTrue,   // radio group: item 1 when true
  ItemWhenFalse,  // radio group: item 0 when true (Retournement_Autorise)
  Whole,          // whole number in decimal
  Item,           // selected item of a combo box or radio group
  Rate3,          // "%1.3f", the file's text as is
  Rate2,          // "%1.2f", the file's text as is
  General,        // general decimal form, the file's text as is
  PauseItem,      // item (milliseconds div 1000); the file holds the item
  Minutes,        // hour angle in whole minutes (radians x 720 / pi)
  Degrees,        // whole degrees
  StoreCheck,     // a check box shown from the store, else its default; nothing written
  StoreItem,      // a radio group, item 1 when true, shown like StoreCheck
};

struct DialogBinding {
  std::string_view control;  // the setup dialog's control (a site: the prefix of its fields)
  DialogForm form = DialogForm::None;
  bool landsAtLoad = false;  // loading the dialog also sets the running driver's memory
  // The configuration entry's own default, where it differs from the row's (NaN: the row's).
  double entryDefault = std::numeric_limits<double>::quiet_NaN();
};

// The value of the controller's parameter memory (link/memory_map.h gives its address) that a
// setting mirrors. The start-up reconciles them; "&Lire" and "&Ecrire" show and write them.
enum class ControllerValue : uint8_t {
  None,
  GuideRate,
  CorrPlusRate,
  CorrMinusRate,
  SlowRate,
  FastRate,
  Accel,
  Direction,
  Resolution,
  Paddle,
};

struct ControllerCell {
  ControllerValue value = ControllerValue::None;
  int8_t axis = -1;  // 0 Alpha, 1 Delta; -1 both (the paddle type)
  // The value in memory now (the rows with a cell; null otherwise).
  double (*current)(const SpeedRecord& speeds) = nullptr;
};

struct SettingRow {
  Setting id;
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
  DialogBinding dialog = {};
  ControllerCell controller = {};
  // The configuration entry's capitals for the store name and file key on OK, where they
  // differ (the store and the file compare names without regard to case).
  std::string_view entryName = {};
};

// The row of a key.
const SettingRow& Row(Setting key);
// The store name of a key (the row's `name`).
std::string_view NameOf(Setting key);
// The name the configuration entry writes on OK: `entryName` when the row has one, else `name`.
std::string_view EntryName(const SettingRow& row);

// Every row the start-up reads, in the order it reads them.
std::span<const SettingRow> SettingsTable();
// The row of that store name (any capitals) among the start-up's rows, or null; for names that
// come from outside the driver (a scenario's or a test's text).
const SettingRow* FindSetting(std::string_view name);

// The settings only the configuration entry reads and writes (the start-up does not read them):
// Raq_Can, ReducAlpha, ReducDelta, Longitude, Latitude, Altitude. They land nowhere in memory
// (`land` is null).
std::span<const SettingRow> ConfigurationOnlySettings();
// The row of that name in either table, or null.
const SettingRow* FindAnySetting(std::string_view name);

// The row of the controller value `value` of axis `axis` (0 Alpha, 1 Delta), or null.
const SettingRow* ControllerSetting(ControllerValue value, int axis);

// The settings store through the keys: the value is written and read by the row's kind (a Bool
// as 0 or 1, an Integer kind as a 32-bit integer, a Float kind as a float). Raise what the
// store raises.
bool IsStored(const platform::SettingsStore& store, Setting key);
double ReadStored(const platform::SettingsStore& store, Setting key);
void WriteStored(platform::SettingsStore& store, Setting key, double value);

// Reads one row by the migration rule: the store's value, else the settings file's (written to
// the store), else the default; store-only rows give the default when absent. Booleans read as
// 0 or 1. Raises what SettingsMigration raises.
double ReadSetting(SettingsMigration& read, const SettingRow& row);

}  // namespace zelt::config
