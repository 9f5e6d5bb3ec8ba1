#include "setup/configuration_entry.h"

#include <cmath>
#include <limits>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "config/ini_file.h"
#include "config/parameter_save_file.h"
#include "config/settings_file.h"
#include "config/settings_table.h"
#include "config/speed_calculator.h"
#include "config/startup_settings.h"
#include "diag/log.h"
#include "link/firmware_version.h"
#include "link/open_refusal.h"
#include "link/orders.h"
#include "platform/form.h"
#include "setup/numeric_edit.h"
#include "setup/parameter_memory_buttons.h"
#include "setup/search_window.h"
#include "setup/wait_box.h"

namespace zelt::connection {
namespace {

using config::SettingRow;
using config::SetupDialog;

constexpr const char* kPlace = "Init_telescope_Panel";
constexpr double kDefaultHourAngle = 0.26179938779914946;  // pi/12: 60 minutes
constexpr double kDefaultLatitude = 0.7853981633974483;    // pi/4, for the pictures

const SettingRow& Row(std::string_view name) {
  const SettingRow* row = config::FindAnySetting(name);
  if (row == nullptr) Raise(Format("Paramètre inconnu : %s", name));
  return *row;
}

// How a setting is shown in the dialog.
enum class Shown {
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
  StoreOnly,      // a check box shown from the store, else its default; nothing written
};

struct LoadBinding {
  std::string_view setting;
  std::string_view control;
  Shown shown;
  bool memory;                     // also set in the driver's memory
  double fallback = std::nan("");  // the entry's own default, when it differs
};

// The loading table, in loading order (the angle spin boxes: Ouest, Est, then the flip angle,
// since the critical angles bound the flip angle).
const LoadBinding kLoad[] = {
    {"DIR_AD", "CheckBox_DIR_AD", Shown::Check, true},
    {"DIR_DEC", "CheckBox_DIR_DEC", Shown::Check, true},
    {"PurgeCommMethod", "CheckBoxPurgCOMM", Shown::StoreOnly, false},
    {"LogEnabled", "CheckBoxLogFile", Shown::StoreOnly, true},
    {"Raq_Can", "RadioGroup_Raquette", Shown::ItemWhenTrue, false},
    {"Resol_AD", "Edit_Resol_AD", Shown::Whole, true},
    {"Resol_DEC", "Edit_Resol_DEC", Shown::Whole, true},
    {"ReducAlpha", "EditResolAlpha", Shown::General, false},
    {"ReducDelta", "EditResolDelta", Shown::General, false},
    {"V_Guidage_AD", "Edit_V_Guidage_AD", Shown::Rate3, false},
    {"V_Guidage_DEC", "Edit_V_Guidage_DEC", Shown::Rate2, false},
    {"V_Corr_P_AD", "Edit_V_Corr_P_AD", Shown::Rate2, false},
    {"V_Corr_P_DEC", "Edit_V_Corr_P_DEC", Shown::Rate2, false},
    {"V_Corr_M_AD", "Edit_V_Corr_M_AD", Shown::Rate2, false},
    {"V_Corr_M_DEC", "Edit_V_Corr_M_DEC", Shown::Rate2, false},
    {"V_Point_L_AD", "Edit_V_Point_L_AD", Shown::Rate2, false},
    {"V_Point_L_DEC", "Edit_V_Point_L_DEC", Shown::Rate2, false},
    {"V_Point_R_AD", "Edit_V_Point_R_AD", Shown::Rate2, false},
    {"V_Point_R_DEC", "Edit_V_Point_R_DEC", Shown::Rate2, false},
    {"Accel_AD", "ComboBox_Accel_AD", Shown::Item, false},
    {"Accel_DEC", "ComboBox_Accel_DEC", Shown::Item, false},
    {"Backlash_Activated", "CheckBoxActivateBacklash", Shown::Check, true},
    {"Backlash", "NbreEditBacklash", Shown::General, false},
    {"Backlash_Delta_Mode", "RadioGroup_Mode_Correction_Delta", Shown::Item, false},
    {"Backlash_Pause", "ComboBoxPauseBacklash", Shown::PauseItem, false},
    {"Monture_Allemande", "RadioGroupTypeMonture", Shown::ItemWhenTrue, true},
    {"Passage_Interdit", "RadioGroupAlgorithmePointage", Shown::ItemWhenTrue, true},
    {"TelescopeZenithOuest", "RadioGroupEtatTelescope", Shown::StoreOnly, true},
    {"Retournement_Autorise", "RadioGroup_retournement", Shown::ItemWhenFalse, true},
    {"Angle_horaire_critique_Ouest", "SpinEdit_Angle_horaire_critique_Ouest", Shown::Minutes, false,
     kDefaultHourAngle},
    {"Angle_horaire_critique_Est", "SpinEdit_Angle_horaire_critique_Est", Shown::Minutes, false,
     kDefaultHourAngle},
    {"Angle_horaire_Retournement", "SpinEdit_Angle_horaire_Retournement", Shown::Minutes, false,
     kDefaultHourAngle},
    {"Rayon_minimal", "SpinEdit_Rayon_minimal", Shown::Degrees, false},
    {"Declinaison_Critique_Est", "SpinEdit_Declinaison_critique_Est", Shown::Degrees, false},
    {"Declinaison_Critique_Ouest", "SpinEdit_Declinaison_critique_Ouest", Shown::Degrees, false},
    {"Altitude", "NbreEditAltitude", Shown::General, false},
    {"PEC_Activated", "CheckBoxActivatePEC", Shown::Check, true},
    {"Periode0", "NbreEditPeriode_PEC_0", Shown::Rate2, false},
    {"Periode1", "NbreEditPeriode_PEC_1", Shown::Rate2, false},
    {"Periode2", "NbreEditPeriode_PEC_2", Shown::Rate2, false},
    {"Periode3", "NbreEditPeriode_PEC_3", Shown::Rate2, false},
    {"Phase0", "NbreEditPhase_PEC_0", Shown::Rate2, false},
    {"Phase1", "NbreEditPhase_PEC_1", Shown::Rate2, false},
    {"Phase2", "NbreEditPhase_PEC_2", Shown::Rate2, false},
    {"Phase3", "NbreEditPhase_PEC_3", Shown::Rate2, false},
    {"Amplitude0", "NbreEditAmplitude_PEC_0", Shown::Rate2, false},
    {"Amplitude1", "NbreEditAmplitude_PEC_1", Shown::Rate2, false},
    {"Amplitude2", "NbreEditAmplitude_PEC_2", Shown::Rate2, false},
    {"Amplitude3", "NbreEditAmplitude_PEC_3", Shown::Rate2, false},
    {"King_Activated", "CheckBoxActivateKing", Shown::Check, true},
};

std::string GeneralText(double value) {
  return config::NbreEdit::DecimalBoundText(value);
}

bool ReadsAsNumber(const std::string& text, double& value) {
  return ParseDouble(text, value) && std::isfinite(value);
}

// The running driver's memory as the settings table's landing functions see it.
config::StartupValues MemoryValues(const ConfigurationPlaces& p) {
  config::StartupValues v;
  v.settings = p.settings;
  v.link = p.link;
  v.TelescopeZenithOuest = p.position.TubeWest();
  const position::PositionRecord record = p.position.Position();
  v.LastAlpha = record.Alpha;
  v.LastDelta = record.Delta;
  return v;
}

void SetMemory(ConfigurationPlaces& p, const config::StartupValues& v) {
  p.settings = v.settings;
  p.link = v.link;
  p.position.SetTubeWest(v.TelescopeZenithOuest);
  position::PositionRecord record = p.position.Position();
  record.Alpha = v.LastAlpha;
  record.Delta = v.LastDelta;
  p.position.SetPosition(record);
  p.log.SetEnabled(p.settings.LogEnabled);
}

// Lands a value through its row; a value memory must not take (a resolution of 0) is skipped.
void Land(config::StartupValues& v, const SettingRow& row, double value) {
  if (row.land == nullptr) return;
  try {
    row.land(v, value);
  } catch (const DriverError&) {
  }
}

// `useStore` false: the store's value is passed over (it could not be read as its kind) and the
// file's value or the default is shown and written back.
void LoadOne(SetupDialog& d, platform::SettingsStore& store, const config::IniFile& file,
             const LoadBinding& b, config::StartupValues& memory, bool useStore) {
  const SettingRow& row = Row(b.setting);
  const std::string name(row.name);
  const bool stored = useStore && store.Exists(name);
  const std::string control(b.control);
  double landed = 0;
  switch (b.shown) {
    case Shown::Check:
    case Shown::ItemWhenTrue:
    case Shown::ItemWhenFalse: {
      const bool value = stored ? store.ReadBool(name)
                                : file.ReadBool(row.section, row.key, row.defaultValue != 0);
      if (b.shown == Shown::Check)
        d.SetChecked(control, value);
      else
        d.SetItemIndex(control, (b.shown == Shown::ItemWhenTrue) == value ? 1 : 0);
      const bool shown = b.shown == Shown::Check          ? d.Checked(control)
                         : b.shown == Shown::ItemWhenTrue ? d.ItemIndex(control) == 1
                                                          : d.ItemIndex(control) == 0;
      if (!stored) store.WriteBool(name, shown);
      landed = shown ? 1 : 0;
      break;
    }
    case Shown::StoreOnly: {
      const bool value = stored ? store.ReadBool(name) : row.defaultValue != 0;
      if (!useStore) store.WriteBool(name, value);
      if (control == "RadioGroupEtatTelescope")
        d.SetItemIndex(control, value ? 1 : 0);
      else
        d.SetChecked(control, value);
      landed = value ? 1 : 0;
      break;
    }
    case Shown::Whole: {
      const int32_t value =
          stored ? store.ReadInteger(name)
                 : file.ReadInteger(row.section, row.key, static_cast<int32_t>(row.defaultValue));
      d.SetText(control, std::to_string(value));
      int64_t back = 0;
      if (!stored && ParseInt64(d.Text(control), back))
        store.WriteInteger(name, static_cast<int32_t>(back));
      landed = value;
      break;
    }
    case Shown::Item: {
      int64_t value = 0;
      if (stored) {
        value = store.ReadInteger(name);
      } else if (row.kind == config::SettingKind::IntegerText) {
        if (!ParseInt64(file.ReadString(row.section, row.key, row.defaultText), value)) value = 0;
      } else {
        value = file.ReadInteger(row.section, row.key, static_cast<int32_t>(row.defaultValue));
      }
      d.SetItemIndex(control, static_cast<int>(std::clamp<int64_t>(value, -1, 1000)));
      if (!stored && d.ItemIndex(control) >= 0) store.WriteInteger(name, d.ItemIndex(control));
      landed = static_cast<double>(value);
      break;
    }
    case Shown::Rate3:
    case Shown::Rate2:
    case Shown::General: {
      if (stored) {
        const double value = store.ReadFloat(name);
        if (!std::isfinite(value)) Raise(platform::InvalidKindText(name));
        d.SetText(control, b.shown == Shown::General
                               ? GeneralText(value)
                               : FixedText(value, b.shown == Shown::Rate3 ? 3 : 2));
      } else if (!row.section.empty()) {
        // The file's text as it stands; the store gets it only when it is a number.
        d.SetText(control, file.ReadString(row.section, row.key,
                                           row.defaultText.empty() ? "0" : row.defaultText));
        double back = 0;
        if (ReadsAsNumber(d.Text(control), back)) store.WriteFloat(name, back);
      } else {
        d.SetText(control, GeneralText(row.defaultValue));
        store.WriteFloat(name, row.defaultValue);
      }
      break;
    }
    case Shown::PauseItem: {
      const int32_t item =
          stored ? store.ReadInteger(name) / 1000 : file.ReadInteger(row.section, row.key, 0);
      d.SetItemIndex(control, item);
      if (!stored && d.ItemIndex(control) >= 0)
        store.WriteInteger(name, d.ItemIndex(control) * 1000);
      break;
    }
    case Shown::Minutes:
    case Shown::Degrees: {
      const double fallback = std::isnan(b.fallback) ? row.defaultValue : b.fallback;
      const double radians =
          stored ? store.ReadFloat(name) : file.ReadFloat(row.section, row.key, fallback);
      if (!std::isfinite(radians)) Raise(platform::InvalidKindText(name));
      const double scale = b.shown == Shown::Minutes ? 720 / kPi : 180 / kPi;
      int64_t units = 0;
      try {
        units = Round(radians * scale);
      } catch (const DriverError&) {
        units = 0;  // an angle no spin box can show
      }
      d.SetSpinValue(control, static_cast<int>(std::clamp<int64_t>(units, -100000, 100000)));
      if (!stored) store.WriteFloat(name, d.SpinValue(control) / scale);
      break;
    }
  }
  if (b.memory) Land(memory, row, landed);
}

// Longitude and latitude: the store's radians, else 0 written. False when the store held no
// finite angle (0 is shown and written).
bool LoadSite(SetupDialog& d, platform::SettingsStore& store, const char* name, const char* prefix,
              const char* box) {
  double radians = 0;
  bool readable = true;
  SexagesimalFields f;
  try {
    if (store.Exists(name)) radians = store.ReadFloat(name);
    f = ToSexagesimal(radians);
  } catch (const DriverError&) {
    readable = false;
  }
  if (!store.Exists(name) || !readable) {
    store.WriteFloat(name, 0);
    f = ToSexagesimal(0);
  }
  const std::string p(prefix);
  d.SetText(p + "Deg", f.degrees);
  d.SetText(p + "Min", f.minutes);
  d.SetText(p + "Sec", f.seconds);
  d.SetText(p + "Sec100", f.hundredths);
  d.SetChecked(box, f.negative);
  return readable;
}

// A time-out field: the store's own value, else the one in use.
std::string TimeoutText(const platform::SettingsStore& store, const char* name, int32_t inUse,
                        std::vector<std::string>& unreadable) {
  try {
    if (store.Exists(name)) return std::to_string(store.ReadInteger(name));
  } catch (const DriverError&) {
    unreadable.emplace_back(name);
  }
  return std::to_string(inUse);
}

// Builds the storing list from the dialog, checking each field.
class Collector {
 public:
  explicit Collector(const SetupDialog& d) : d_(d) {}

  std::vector<StoredSetting> out;
  std::optional<std::string> refusal;

  void Add(std::string_view name, StoredSetting::Kind kind, double value, bool toFile,
           std::string fileText, bool memory) {
    const SettingRow& row = Row(name);
    StoredSetting s;
    s.name = std::string(name);
    s.kind = kind;
    s.value = value;
    if (toFile) {
      s.section = std::string(row.section);
      s.key = std::string(row.key);
      s.fileText = std::move(fileText);
    }
    s.memory = memory;
    out.push_back(std::move(s));
  }
  void Bool(std::string_view name, bool value, bool toFile, bool memory) {
    Add(name, StoredSetting::Kind::Bool, value ? 1 : 0, toFile, value ? "1" : "0", memory);
  }
  void Integer(std::string_view name, int64_t value, bool toFile, bool memory,
               std::optional<int64_t> fileValue = std::nullopt) {
    Add(name, StoredSetting::Kind::Integer, static_cast<double>(value), toFile,
        std::to_string(fileValue.value_or(value)), memory);
  }
  // A whole number within [min, max] from a field; nothing (and the refusal) otherwise.
  std::optional<int64_t> Whole(std::string_view control, const char* caption, int64_t min,
                               int64_t max, const char* expected) {
    int64_t value = 0;
    if (refusal) return std::nullopt;
    if (!ParseInt64(d_.Text(control), value) || value < min || value > max) {
      refusal = config::FieldRefusalText(caption, expected);
      return std::nullopt;
    }
    return value;
  }
  std::optional<double> Number(std::string_view control, const char* caption) {
    double value = 0;
    if (refusal) return std::nullopt;
    if (!ReadsAsNumber(d_.Text(control), value)) {
      refusal = config::FieldRefusalText(caption, config::kExpectNumber);
      return std::nullopt;
    }
    return value;
  }
  // A number field stored as a float, the file getting the field's text.
  void Float(std::string_view name, std::string_view control, const char* caption, bool toFile,
             bool memory) {
    if (const std::optional<double> v = Number(control, caption))
      Add(name, StoredSetting::Kind::Float, *v, toFile, d_.Text(control), memory);
  }
  void Angle(std::string_view name, std::string_view control, double scale) {
    const double radians = d_.SpinValue(control) * scale;
    Add(name, StoredSetting::Kind::Float, radians, true, GeneralText(radians), true);
  }
  std::optional<double> Site(const char* prefix, const char* box, const char* caption) {
    const std::string p(prefix);
    const std::string c(caption);
    const std::optional<double> deg = Number(p + "Deg", (c + " (degrés)").c_str());
    const std::optional<double> min = Number(p + "Min", (c + " (minutes)").c_str());
    const std::optional<double> sec = Number(p + "Sec", (c + " (secondes)").c_str());
    const std::optional<double> cent = Number(p + "Sec100", (c + " (centièmes)").c_str());
    if (refusal) return std::nullopt;
    return FromSexagesimal(*deg, *min, *sec, *cent, d_.Checked(box));
  }

 private:
  const SetupDialog& d_;
};

struct SpeedField {
  const char* name;
  const char* caption;
};
constexpr SpeedField kSpeeds[] = {
    {"V_Guidage_AD", "Vit. guide (Ascension Droite)"},
    {"V_Guidage_DEC", "Vit. guide (Déclinaison)"},
    {"V_Corr_P_AD", "Vit. Corr. + (Ascension Droite)"},
    {"V_Corr_P_DEC", "Vit. Corr. + (Déclinaison)"},
    {"V_Corr_M_AD", "Vit. Corr - (Ascension Droite)"},
    {"V_Corr_M_DEC", "Vit. Corr - (Déclinaison)"},
    {"V_Point_L_AD", "Vit. Centre (Ascension Droite)"},
    {"V_Point_L_DEC", "Vit. Centre (Déclinaison)"},
    {"V_Point_R_AD", "Vit. Pointe (Ascension Droite)"},
    {"V_Point_R_DEC", "Vit. Pointe (Déclinaison)"},
};

std::string FirmwareText(const link::FirmwareVersion& v) {
  return Format("%d.%d.%d", v.mj, v.mn, v.sub);
}

// One axis's version on its own short port opening; nothing when it does not answer (a port
// held by the connection does not open) or answers in another shape.
std::optional<link::FirmwareVersion> QueryVersion(ConfigurationPlaces& p, int port, int axis) {
  link::FirmwareVersion v;
  try {
    if (link::GetVersionAxes(p.exchange, port, axis, v.mj, v.mn, v.sub)) return v;
  } catch (const DriverError& e) {
    p.log.LogLine(kPlace, e.what());
  }
  return std::nullopt;
}

}  // namespace

std::string SearchQuestionText(const std::vector<std::string>& ports, bool cancelled) {
  if (ports.empty()) return kNoPortQuestion;
  std::string text = cancelled ? kCancelledHead : kNotFoundHead;
  for (size_t i = 0; i < ports.size(); ++i) text += (i == 0 ? "COM " : ", COM ") + ports[i];
  return text + kQuestionTail;
}

SexagesimalFields ToSexagesimal(double radians) {
  SexagesimalFields f;
  f.negative = radians < 0;
  // Split whole hundredths of a second: truncating each part of the double would show a value
  // that comes back a hair below x.03 seconds as .02.
  const int64_t total = Round(std::fabs(radians) * 180 / kPi * 360000);
  f.degrees = std::to_string(total / 360000);
  f.minutes = std::to_string(total / 6000 % 60);
  f.seconds = std::to_string(total / 100 % 60);
  f.hundredths = std::to_string(total % 100);
  return f;
}

double FromSexagesimal(double degrees, double minutes, double seconds, double hundredths,
                       bool negative) {
  double value = hundredths / 100;
  value = (seconds + value) / 60;
  value = (minutes + value) / 60;
  value = (degrees + value) / 180 * kPi;
  return negative ? -value : value;
}

std::variant<std::vector<StoredSetting>, std::string> ReadDialogSettings(const SetupDialog& d) {
  using Kind = StoredSetting::Kind;
  Collector c(d);
  c.Bool("FindAutoPort", d.Checked("CheckBoxAutoCOM"), false, false);
  const bool automatic = d.Checked("CheckBoxAutoCOM");
  if (auto port =
          c.Whole(automatic ? "ComboBoxNumCOM" : "NbreEditPortSerieForced",
                  "Numéro du port Série RS232", 0, 255, "un nombre de 0 à 255 est attendu."))
    c.Integer("Port", *port, true, false);
  c.Bool("DIR_AD", d.Checked("CheckBox_DIR_AD"), true, true);
  c.Bool("DIR_DEC", d.Checked("CheckBox_DIR_DEC"), true, true);
  c.Bool("Raq_Can", d.ItemIndex("RadioGroup_Raquette") == 1, true, false);
  const auto resolAD =
      c.Whole("Edit_Resol_AD", "Résolution (Ascension Droite)", 1, INT32_MAX, config::kExpectWhole);
  const auto resolDEC =
      c.Whole("Edit_Resol_DEC", "Résolution (Déclinaison)", 1, INT32_MAX, config::kExpectWhole);
  if (resolAD && resolDEC) {
    c.Integer("Resol_AD", *resolAD, true, true);
    c.Integer("Resol_DEC", *resolDEC, true, true);
  }
  for (const auto& [control, name, caption] :
       {std::tuple{"EditResolAlpha", "ReducAlpha", "Roue dentée Alpha"},
        std::tuple{"EditResolDelta", "ReducDelta", "Roue dentée Delta"}}) {
    if (c.refusal) break;
    if (!config::ResolutionFromTeeth(d.Text(control))) {
      c.refusal = config::FieldRefusalText(caption, config::kExpectWhole);
      break;
    }
    c.Float(name, control, caption, true, false);
  }
  for (const SpeedField& s : kSpeeds)
    c.Float(s.name, "Edit_" + std::string(s.name), s.caption, true, true);
  c.Integer("Accel_AD", std::max(d.ItemIndex("ComboBox_Accel_AD"), 0), true, true);
  c.Integer("Accel_DEC", std::max(d.ItemIndex("ComboBox_Accel_DEC"), 0), true, true);
  c.Bool("Backlash_Activated", d.Checked("CheckBoxActivateBacklash"), true, true);
  if (const auto backlash = c.Number("NbreEditBacklash", "Valeur des jeux mécaniques")) {
    // The derived step counts must fit, for both axes.
    try {
      if (resolAD && resolDEC) {
        config::BacklashSteps("Resol_AD", static_cast<int32_t>(*resolAD), *backlash);
        config::BacklashSteps("Resol_DEC", static_cast<int32_t>(*resolDEC), *backlash);
      }
      c.Float("Backlash", "NbreEditBacklash", "Valeur des jeux mécaniques", true, true);
    } catch (const DriverError&) {
      c.refusal = config::FieldRefusalText("Valeur des jeux mécaniques",
                                           "la correction en pas est trop grande.");
    }
  }
  c.Integer("Backlash_Delta_Mode", std::max(d.ItemIndex("RadioGroup_Mode_Correction_Delta"), 0),
            true, true);
  c.Bool("LogEnabled", d.Checked("CheckBoxLogFile"), false, true);
  const int pause = std::max(d.ItemIndex("ComboBoxPauseBacklash"), 0);
  c.Integer("Backlash_Pause", pause * 1000, true, true, pause);
  c.Bool("Monture_Allemande", d.ItemIndex("RadioGroupTypeMonture") != 0, true, true);
  c.Bool("Passage_Interdit", d.ItemIndex("RadioGroupAlgorithmePointage") != 0, true, true);
  c.Angle("Angle_Horaire_Critique_Est", "SpinEdit_Angle_horaire_critique_Est", kPi / 720);
  c.Angle("Angle_Horaire_Critique_Ouest", "SpinEdit_Angle_horaire_critique_Ouest", kPi / 720);
  c.Angle("Angle_horaire_Retournement", "SpinEdit_Angle_horaire_Retournement", kPi / 720);
  c.Angle("Rayon_minimal", "SpinEdit_Rayon_minimal", kPi / 180);
  c.Angle("Declinaison_critique_Est", "SpinEdit_Declinaison_critique_Est", kPi / 180);
  c.Angle("Declinaison_critique_Ouest", "SpinEdit_Declinaison_critique_Ouest", kPi / 180);
  c.Bool("Retournement_autorise", d.ItemIndex("RadioGroup_retournement") == 0, true, true);
  c.Bool("TelescopeZenithOuest", d.ItemIndex("RadioGroupEtatTelescope") == 1, false, true);
  if (const auto longitude = c.Site("NbreEditLong", "CheckBoxEast", "Longitude"))
    c.Add("Longitude", Kind::Float, *longitude, false, "", false);
  if (const auto latitude = c.Site("NbreEditLat", "CheckBoxSouth", "Latitude"))
    c.Add("Latitude", Kind::Float, *latitude, false, "", false);
  c.Float("Altitude", "NbreEditAltitude", "Altitude", false, false);
  if (auto w = c.Whole("NumberEditWriteTimeOutms", "Temps maximum d'écriture", 0, 65535,
                       "un nombre entier de 0 à 65535 est attendu."))
    c.Integer("TimeOutMs_ConnectionsWrite", *w, false, true);
  if (auto r = c.Whole("NumberEditReadTimeoutMs", "Temps maximum de lecture", 0, 65535,
                       "un nombre entier de 0 à 65535 est attendu."))
    c.Integer("TimeOutMs_ConnectionsRead", *r, false, true);
  c.Bool("PurgeCommMethod", d.Checked("CheckBoxPurgCOMM"), false, true);
  c.Bool("PEC_Activated", d.Checked("CheckBoxActivatePEC"), true, true);
  for (const char* row : {"Periode", "Phase", "Amplitude"})
    for (int i = 0; i < 4; ++i) {
      const std::string name = row + std::to_string(i);
      const std::string control = "NbreEdit" + std::string(row) + "_PEC_" + std::to_string(i);
      const std::string caption = "PEC " + name;
      c.Float(name, control, caption.c_str(), true, true);
    }
  c.Bool("King_Activated", d.Checked("CheckBoxActivateKing"), true, true);
  if (c.refusal) return *c.refusal;
  return std::move(c.out);
}

void LoadDialog(SetupDialog& d, platform::SettingsStore& store, const config::IniFile& file,
                ConfigurationPlaces& p) {
  config::StartupValues memory = MemoryValues(p);
  config::SettingsMigration migrate(store, file);
  for (const char* name : {"LastDelta", "LastAlpha"}) {
    try {
      Land(memory, Row(name), config::ReadSetting(migrate, Row(name)));
    } catch (const DriverError& e) {
      p.log.LogLine(kPlace, e.what());  // a settings-file text that is no number
    }
  }
  // The time-outs shown are those in use unless the store has its own.
  std::vector<std::string> unreadable;
  d.SetText("NumberEditWriteTimeOutms",
            TimeoutText(store, "TimeOutMs_ConnectionsWrite", p.link.writeTimeoutMs, unreadable));
  d.SetText("NumberEditReadTimeoutMs",
            TimeoutText(store, "TimeOutMs_ConnectionsRead", p.link.readTimeoutMs, unreadable));
  for (const LoadBinding& b : kLoad) {
    try {
      LoadOne(d, store, file, b, memory, true);
    } catch (const DriverError&) {
      // A stored value of another kind must not keep the dialog from opening.
      unreadable.emplace_back(Row(b.setting).name);
      LoadOne(d, store, file, b, memory, false);
    }
  }
  d.ShowLoadedState();
  // The foot picture of a German mount follows the site the host gave at connection.
  if (d.ItemIndex("RadioGroupTypeMonture") == 1) {
    const bool south = memory.settings.Latitude <= 0;
    d.SetVisible("Image_Pied_HemisphereSud", south);
    d.SetVisible("Image_Pied", !south);
  }
  if (!LoadSite(d, store, "Longitude", "NbreEditLong", "CheckBoxEast"))
    unreadable.emplace_back("Longitude");
  if (!LoadSite(d, store, "Latitude", "NbreEditLat", "CheckBoxSouth"))
    unreadable.emplace_back("Latitude");
  SetMemory(p, memory);
  if (!unreadable.empty()) {
    std::string names;
    for (const std::string& name : unreadable) names += (names.empty() ? "" : ", ") + name;
    p.ui.Inform(kStoreValueResetId, kStoreValueResetText + names + ".");
  }
}

void StoreSettings(const std::vector<StoredSetting>& values, platform::SettingsStore& store,
                   config::IniFile* file, ConfigurationPlaces& p) {
  config::StartupValues memory = MemoryValues(p);
  std::vector<config::IniFile::Entry> fileEntries;
  for (const StoredSetting& s : values) {
    switch (s.kind) {
      case StoredSetting::Kind::Bool:
        store.WriteBool(s.name, s.value != 0);
        break;
      case StoredSetting::Kind::Integer:
        store.WriteInteger(s.name, static_cast<int32_t>(s.value));
        break;
      case StoredSetting::Kind::Float:
        store.WriteFloat(s.name, s.value);
        break;
    }
    if (!s.section.empty()) fileEntries.push_back({s.section, s.key, s.fileText});
    if (s.memory) Land(memory, Row(s.name), s.value);
  }
  // The derived backlash values follow the new resolutions and backlash.
  BacklashSettings& b = memory.settings.backlash;
  b.savedActivated = b.Backlash_Activated;
  b.stepsAlpha =
      config::BacklashSteps("Resol_AD", memory.settings.SpeedIntZELT.Resol_AD, b.Backlash);
  b.stepsDelta =
      config::BacklashSteps("Resol_DEC", memory.settings.SpeedIntZELT.Resol_DEC, b.Backlash);
  SetMemory(p, memory);
  // Last and in one rewrite: the file is the copy, the store and memory already hold the values.
  if (file != nullptr) file->WriteStrings(fileEntries);
}

namespace {

// The latitude for the pictures, the dialog and its caption.
double StoredLatitude(ConfigurationPlaces& p) {
  const std::unique_ptr<platform::SettingsStore> store = p.settingsStore.Open();
  double latitude = kDefaultLatitude;
  try {
    if (store->Exists("Latitude")) latitude = store->ReadFloat("Latitude");
  } catch (const DriverError&) {
    // Told when the dialog is loaded.
  }
  return std::isfinite(latitude) ? latitude : kDefaultLatitude;
}

// The port the dialog opens with and whether it is searched for.
struct PortChoice {
  int number = 1;
  bool autoSearch = true;
};

// From the store; a store without a port takes the settings file's (or 1) and keeps it.
PortChoice StoredPortChoice(ConfigurationPlaces& p, const config::IniFile& settingsFile) {
  PortChoice choice;
  const std::unique_ptr<platform::SettingsStore> store = p.settingsStore.Open();
  if (store->Exists("Port")) {
    try {
      const int32_t port = store->ReadInteger("Port");
      if (port >= 0 && port <= 255) choice.number = port;  // else the default port 1
    } catch (const DriverError&) {
    }
    try {
      choice.autoSearch = !store->Exists("FindAutoPort") || store->ReadBool("FindAutoPort");
    } catch (const DriverError&) {
      choice.autoSearch = true;
    }
  } else {
    const int32_t port = settingsFile.ReadInteger("Configuration", "Port", 1);
    choice.number = port >= 0 && port <= 255 ? port : 1;
    store->WriteInteger("Port", choice.number);
  }
  return choice;
}

// The machine's ports into the dialog's list, with the fixed port's field beside it.
std::vector<std::string> ShowMachinePorts(SetupDialog& dialog, ConfigurationPlaces& p,
                                          const PortChoice& choice) {
  std::vector<std::string> ports;
  p.exchange.ListComPorts(ports);
  for (const std::string& port : ports) dialog.AddItem("ComboBoxNumCOM", port);
  dialog.SetVisible("ComboBoxNumCOM", choice.autoSearch);
  dialog.SetVisible("NbreEditPortSerieForced", !choice.autoSearch);
  dialog.SetText("NbreEditPortSerieForced", std::to_string(choice.number));
  return ports;
}

struct SearchOutcome {
  bool found = false;
  bool cancelled = false;
};

// The search window over `ports`; `port` becomes the port it ended on.
SearchOutcome SearchController(ConfigurationPlaces& p, const std::vector<std::string>& ports,
                               int& port) {
  SearchOutcome outcome;
  link::SearchWindow window(p.exchange, ports, static_cast<uint8_t>(port), p.link.writeTimeoutMs,
                            outcome.cancelled);
  window.Show(p.ui);
  outcome.found = window.ControllerFound();
  port = window.NumCom();
  return outcome;
}

// The question after an unsuccessful search: false on No. On Yes the dialog opens on the first
// listed port and no port is asked for its version.
bool GoOnWithoutController(SetupDialog& dialog, ConfigurationPlaces& p,
                           const std::vector<std::string>& ports, bool cancelled, int& port) {
  const platform::ModalResult answer = p.ui.Ask(
      {kSearchQuestionId, SearchQuestionText(ports, cancelled), platform::BoxKind::Confirmation,
       platform::BoxButtons::YesNo, platform::ModalResult::No});
  if (answer != platform::ModalResult::Yes) return false;
  port = 0;
  const auto& items = dialog.Get("ComboBoxNumCOM").items;
  dialog.SetText("ComboBoxNumCOM", items.empty() ? "" : items.front());
  return true;
}

// Does the fixed port answer? Says so when it does not.
bool FixedPortAnswers(ConfigurationPlaces& p, int port) {
  bool answers = false;
  {
    link::WaitBox box(p.ui, kReadingVersionText);
    box.Show();
    answers = QueryVersion(p, port, link::kAlphaAxis).has_value();
  }
  if (!answers)
    p.ui.Inform(kFixedPortSilentId, link::WithOpenRefusal(Format(kFixedPortSilentText, port), port,
                                                          p.exchange.LastOpenError()));
  return answers;
}

void ShowFirmwareLabels(SetupDialog& dialog, ConfigurationPlaces& p, int port) {
  dialog.SetText("LabelFirmwareAD", kUnknownFirmware);
  dialog.SetText("LabelFirmwareDEC", kUnknownFirmware);
  if (const auto v = QueryVersion(p, port, link::kAlphaAxis))
    dialog.SetText("LabelFirmwareAD", FirmwareText(*v));
  if (const auto v = QueryVersion(p, port, link::kDeltaAxis))
    dialog.SetText("LabelFirmwareDEC", FirmwareText(*v));
}

// After a successful search: a warning when either axis's firmware is unreadable or too old.
void WarnOfOldFirmware(ConfigurationPlaces& p, int port) {
  std::optional<link::FirmwareVersion> alpha, delta;
  {
    link::WaitBox box(p.ui, kCheckingVersionText);
    box.Show();
    alpha = QueryVersion(p, port, link::kAlphaAxis);
    delta = QueryVersion(p, port, link::kDeltaAxis);
  }
  if (!alpha || !delta ||
      !link::VersionCompatible(alpha->mj, alpha->mn, alpha->sub, delta->mj, delta->mn, delta->sub))
    p.ui.Inform(kFirmwareWarningId, kFirmwareWarningText);
}

// A port the search found is shown and locked; otherwise the user picks one.
void ShowSearchResult(SetupDialog& dialog, int port, bool found) {
  if (found) {
    dialog.SetText("ComboBoxNumCOM", std::to_string(port));
    dialog.SetEnabled("ComboBoxNumCOM", false);
  } else {
    dialog.SetEnabled("ComboBoxNumCOM", true);
  }
}

// The parameter-memory buttons, the file dialog and the check before OK.
void ConnectDialog(SetupDialog& dialog, ConfigurationPlaces& p) {
  dialog.onLire = [&] { link::ReadMemoryClicked(p.exchange, p.ui, dialog); };
  dialog.onEcrire = [&] { link::WriteMemoryClicked(p.exchange, p.ui, p.waiter, dialog); };
  dialog.chooseFile = [&](bool save) {
    return p.ui.ChooseFile(platform::FileQuestion{kParameterFileId, save});
  };
  dialog.checkBeforeOk = [&]() -> std::optional<std::string> {
    const auto values = ReadDialogSettings(dialog);
    if (const auto* refusal = std::get_if<std::string>(&values)) return *refusal;
    return std::nullopt;
  };
}

// OK: the dialog's values into the store, the settings file (when there is a documents
// folder) and the running settings; a refused field is shown and nothing is stored.
void StoreDialog(const SetupDialog& dialog, ConfigurationPlaces& p) {
  const auto values = ReadDialogSettings(dialog);
  if (const auto* refusal = std::get_if<std::string>(&values)) {
    p.ui.Inform(SetupDialog::kRefusedFieldId, *refusal);
    return;
  }
  std::optional<config::IniFile> fileToWrite;
  try {
    fileToWrite.emplace(config::SettingsFilePath(p.documentsFolder));
  } catch (const DriverError& e) {
    p.ui.ShowMessage(e.what());  // no documents folder: the store and memory only
  }
  const std::unique_ptr<platform::SettingsStore> store = p.settingsStore.Open();
  try {
    StoreSettings(std::get<std::vector<StoredSetting>>(values), *store,
                  fileToWrite ? &*fileToWrite : nullptr, p);
  } catch (const DriverError& e) {
    p.ui.Inform(kSettingsFileFailedId, e.what());
  }
}

}  // namespace

// Numbers are written and read with "." everywhere (common/format.h), whatever the locale.
void EnterConfiguration(ConfigurationPlaces& p) {
  SetupDialog dialog(p.ui, StoredLatitude(p), p.documentsFolder);
  dialog.SetCaption(kCaptionHead + p.fileVersion);
  const config::IniFile settingsFile(
      config::SettingsFilePathToRead(p.documentsFolder, p.log, kPlace));

  PortChoice port = StoredPortChoice(p, settingsFile);
  const std::vector<std::string> ports = ShowMachinePorts(dialog, p, port);
  SearchOutcome search;
  if (port.autoSearch && !ports.empty()) search = SearchController(p, ports, port.number);
  if (port.autoSearch && !search.found &&
      !GoOnWithoutController(dialog, p, ports, search.cancelled, port.number))
    return;
  // Only a fixed port that answered is read into the dialog at once.
  const bool versionRead = !port.autoSearch && FixedPortAnswers(p, port.number);
  ShowFirmwareLabels(dialog, p, port.number);
  if (search.found) WarnOfOldFirmware(p, port.number);
  if (port.autoSearch) ShowSearchResult(dialog, port.number, search.found);
  {
    const std::unique_ptr<platform::SettingsStore> store = p.settingsStore.Open();
    LoadDialog(dialog, *store, settingsFile, p);
  }

  dialog.SetChecked("CheckBoxAutoCOM", port.autoSearch);
  ConnectDialog(dialog, p);
  if (versionRead) dialog.onLire();
  dialog.creating = false;
  dialog.ShowPage("TabSheetParametres");
  if (p.ui.RunModal(dialog) == platform::ModalResult::Ok) StoreDialog(dialog, p);
}

}  // namespace zelt::connection
