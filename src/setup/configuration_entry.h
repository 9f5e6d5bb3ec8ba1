// The configuration entry (Init_telescope_Panel_DLL): builds the setup dialog, fills it from the
// settings store (values it lacks come from the settings file or their defaults and are written
// to the store), finds the controller (automatic search or the fixed port), reads and checks
// both axes' firmware, shows the dialog modally and, on OK, stores every setting in the store,
// the settings file and the running driver's memory. Cancel stores nothing.
//
// It does not use the connection: every controller query opens and closes its own port, so
// while a connection holds the port those queries fail cleanly (exclusive open) and count as
// not answered.
//
// Threads: the host's user-interface thread; the search window, the boxes and the dialog are
// modal. The in-memory settings are written with plain stores (no lock), as the rest of the
// host thread does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/ini_file.h"
#include "config/link_settings.h"
#include "config/settings_records.h"
#include "link/port_exchange.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "position/position_tracker.h"
#include "setup/setup_dialog.h"
#include "timing/wait.h"

namespace zelt {
class Log;
}

namespace zelt::connection {

inline constexpr const char* kCaptionHead = "ZELT32 configuration, version : ";
inline constexpr const char* kNoPortQuestion =
    "Aucun port COM n'a été détecté automatiquement sur ce PC, Voulez-vous poursuivre quand "
    "même et le rentrer manuellement ?";
inline constexpr const char* kCancelledHead =
    "L'utilisateur a abandonné la rechercher des ports COM sur ";
inline constexpr const char* kNotFoundHead = "Le programme n'a pas pu détecter ZELT sur ";
inline constexpr const char* kQuestionTail = " ! Voulez-vous poursuivre quand même ?";
inline constexpr const char* kFixedPortSilentText =
    "Connexion à ZELT32 impossible sur ce port COM %d !";
inline constexpr const char* kFirmwareWarningText =
    "AVERTISSEMENT : La version firmware de ZELT32 n'est pas la bonne pour ce plugin, mettre à "
    "jour le firmware de ZELT32 sous peine d'obtenir un fonctionnement ératique !";
inline constexpr const char* kReadingVersionText = "Lecture version firmware....";
inline constexpr const char* kCheckingVersionText = "Lecture version firmware et init ZELT32....";
inline constexpr const char* kUnknownFirmware = "inconnu";

// Question ids (docs/ui-questions.md).
inline constexpr const char* kSearchQuestionId = "search_failed";
inline constexpr const char* kFixedPortSilentId = "fixed_port_silent";
inline constexpr const char* kFirmwareWarningId = "firmware_warning";
// Stored values the dialog could not show (a value of another kind, a site that is no finite
// angle): their defaults are shown, and the user is told which.
inline constexpr const char* kStoreValueResetId = "store_value_reset";
inline constexpr const char* kStoreValueResetText =
    "Valeurs incorrectes dans la configuration enregistrée, remplacées par leur valeur par "
    "défaut : ";
// The settings file could not be written on OK (the store and the driver's memory hold the
// new values).
inline constexpr const char* kSettingsFileFailedId = "settings_file_failed";
// The file dialog of the setup dialog's "&Sauver" and "&Charger".
inline constexpr const char* kParameterFileId = "parameter_save_file";

// What the entry reaches: the seams and the running driver's memory.
struct ConfigurationPlaces {
  platform::Ui& ui;
  link::PortExchange& exchange;  // for the entry's own short port openings
  timing::Waiter& waiter;
  const platform::SettingsStoreOpener& settingsStore;
  std::string documentsFolder;
  std::string fileVersion;  // the library's FileVersion text, for the caption
  Log& log;
  SettingsRecords& settings;            // the driver's in-memory settings
  config::LinkSettings& link;           // the port settings the connection uses
  position::PositionTracker& position;  // last position and pier side
};

// The question after an unsuccessful search over `ports` (decimal COM numbers).
std::string SearchQuestionText(const std::vector<std::string>& ports, bool cancelled);

// Longitude or latitude (radians) in the dialog's four fields, from the angle rounded to the
// nearest hundredth of a second, so that what OK stored shows again as it was typed;
// `negative` tells the East (longitude) or South (latitude) box.
struct SexagesimalFields {
  std::string degrees, minutes, seconds, hundredths;
  bool negative = false;
};
SexagesimalFields ToSexagesimal(double radians);
// Back to radians: ((((hundredths / 100 + seconds) / 60 + minutes) / 60 + degrees) / 180 x pi),
// negated for East or South.
double FromSexagesimal(double degrees, double minutes, double seconds, double hundredths,
                       bool negative);

// One value the OK button stores: in the settings store under `name` (Bool, Integer or Float),
// in the settings file when `section` is not empty (as `fileText`), and into the running
// driver's memory when `memory` is set.
struct StoredSetting {
  enum class Kind { Bool, Integer, Float };
  std::string name;
  Kind kind = Kind::Float;
  double value = 0;
  std::string section, key, fileText;
  bool memory = false;
};

// The dialog's values in the order they are stored, or the refusal naming the first field that
// holds no storable value (empty, a lone "-", a port above 255, a time-out above 65535, teeth
// or a resolution that is not a positive whole number, a backlash whose steps do not fit).
std::variant<std::vector<StoredSetting>, std::string> ReadDialogSettings(
    const config::SetupDialog& dialog);

// Loads the dialog from the store (step 10): the store's values, else the settings file's (or
// the defaults), written back to the store as the dialog shows them; the loaded in-memory
// values are set in `places`.
void LoadDialog(config::SetupDialog& dialog, platform::SettingsStore& store,
                const config::IniFile& settingsFile, ConfigurationPlaces& places);

// Stores the values (step 12) in the store and the running driver's memory, then in the
// settings file (skipped when `settingsFile` is null) in one rewrite: a file that cannot be
// written raises DriverError after the store and memory were updated.
void StoreSettings(const std::vector<StoredSetting>& values, platform::SettingsStore& store,
                   config::IniFile* settingsFile, ConfigurationPlaces& places);

// Init_telescope_Panel_DLL's whole sequence. Errors of the store or the file are raised.
void EnterConfiguration(ConfigurationPlaces& places);

}  // namespace zelt::connection
