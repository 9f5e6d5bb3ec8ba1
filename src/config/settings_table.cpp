/*
 * Holds the table of every setting as constant rows, with the Setting key as the row's position. A
 * row gives the store name, the settings-file section and key, the kind, the defaults, an integer
 * rule, and a function that lands the value in the start-up values. It also gives the dialog
 * control and form, and on some rows the controller value and axis. The start-up rows come first,
 * then the rows that only the configuration entry uses. A compile-time check ties each row's place
 * to its key. Lookups go by key, by name regardless of case, or by controller value. ReadSetting
 * reads a row by its kind, and ReadStored and WriteStored convert between store kinds and a
 * double.
 */
#include "config/settings_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/error.h"
#include "common/format.h"
#include "common/same_name.h"
#include "diag/log.h"
#include "platform/settings_store.h"

namespace zelt::config {
namespace {

using K = SettingKind;
using V = StartupValues;
using S = Setting;
using F = DialogForm;
using C = ControllerValue;

// Every log line that the landing functions write is tagged with this place.
constexpr std::string_view kPlace = "InitCodeurs";
constexpr IntegerRule kAny{};
// The port is not scaled and must lie in 0..255. The time-outs must lie in 0..65535 before they
// are clamped.
constexpr IntegerRule kPortRule{1, 0, 255};
constexpr IntegerRule kTimeOutRule{1, 0, 65535};
// Multiplies a Backlash_Pause value from the file by 1000, so 3 in the file lands as 3000. The
// range is the whole int32.
constexpr IntegerRule kSecondsToMilliseconds{1000, INT32_MIN, INT32_MAX};
// The configuration entry's default hour angles: pi/12, 60 minutes.
constexpr double kOneHour = 0.26179938779914946;

// Without a log, the landing functions still set their values and only skip the line.
void Note(V& v, std::string_view text) {
  if (v.log != nullptr) v.log->LogLine(kPlace, text);
}

uint16_t ClampTimeOut(double milliseconds) {
  // Clamps to 100..5000 ms before narrowing, so the uint16 cast never wraps: 0 gives 100, and
  // 65535 gives 5000.
  return static_cast<uint16_t>(std::clamp(milliseconds, 100.0, 5000.0));
}

bool On(double value) {
  // Any nonzero value is true, for example 2 or -1. The landing functions and the Bool defaults
  // use this test.
  return value != 0;
}

// A PEC harmonic slot (1..4 in the records) of one table.
template <std::array<double, PecTables::kSlots + 1> PecTables::*table, int slot>
void LandPec(V& v, double value) {
  (v.settings.pec.*table)[slot] = value;
}

// The record value a controller cell compares with.
#define SPEED(member) [](const SpeedRecord& s) { return static_cast<double>(s.member); }

// clang-format off
#define PEC_ROW(name, member, slot, control)                                       \
  {S::name, #name, "PEC", #name, K::Float, 0, "", kAny, false,                     \
   &LandPec<&PecTables::member, slot>, {control, F::Rate2}}

// Each landing function takes its row's value as a double and narrows it as its field needs. Bool
// and Integer rows read the file's number directly, and a non-number gives the default.
// IntegerText and FloatText rows, such as the speeds, accelerations and Backlash, parse the file's
// text and raise on a non-number. Rows with an empty section, such as LastAH, FindAutoPort and
// TelescopeZenithOuest, never use the file. The twelve PEC rows fill slots 1..4 of the amplitude,
// phase and period tables, in that order.
constexpr SettingRow kRows[] = {
    // The log switch first, so that the rest is logged.
    {S::LogEnabled, "LogEnabled", "", "", K::Bool, 0, "", kAny, false,
     [](V& v, double x) {
       // The log switch is set before the first note, so "Init started" already follows the switch
       // just read.
       v.settings.LogEnabled = On(x);
       if (v.log != nullptr) v.log->SetEnabled(On(x));
       Note(v, "Init started");
     },
     {"CheckBoxLogFile", F::StoreCheck, true}},
    {S::Port, "Port", "Configuration", "Port", K::Integer, 1, "", kPortRule, false,
     [](V& v, double x) {
       // kPortRule has already limited the value to 0..255, so the uint8 cast keeps it whole. Auto
       // search is switched on here, and only the FindAutoPort row that follows can turn it off.
       v.link.port = static_cast<uint8_t>(x);
       v.link.findAutoPort = true;
     }},
    // The auto search stays on unless a port was chosen before and the switch reads false.
    {S::FindAutoPort, "FindAutoPort", "", "", K::Bool, 1, "", kAny, true,
     [](V& v, double x) {
       // When no port was stored before, the switch is ignored and the auto search that the Port
       // row turned on stays on.
       if (!v.portStored) return;
       v.link.findAutoPort = On(x);
       Note(v, On(x) ? "AutoComPort enabled" : "AutoComPort disabled");
     },
     {"CheckBoxAutoCOM"}},
    {S::TimeOutMs_ConnectionsWrite, "TimeOutMs_ConnectionsWrite", "", "", K::Integer, 500, "", kTimeOutRule, false,
     [](V& v, double x) {
       // A value that passed kTimeOutRule is clamped here: 50 becomes 100 ms, and the default 500
       // stays 500.
       v.link.writeTimeoutMs = ClampTimeOut(x);
       Note(v, "TimeOUTWrite_PortMs : " + std::to_string(v.link.writeTimeoutMs));
     },
     {"NumberEditWriteTimeOutms"}},
    {S::TimeOutMs_ConnectionsRead, "TimeOutMs_ConnectionsRead", "", "", K::Integer, 3000, "", kTimeOutRule, false,
     [](V& v, double x) {
       // The read time-out uses the same clamp; the default 3000 is already inside 100..5000.
       v.link.readTimeoutMs = ClampTimeOut(x);
       Note(v, "TimeOUTRead_PortMs : " + std::to_string(v.link.readTimeoutMs));
     },
     {"NumberEditReadTimeoutMs"}},
    {S::PurgeCommMethod, "PurgeCommMethod", "", "", K::Bool, 0, "", kAny, false,
     [](V& v, double x) {
       // Any nonzero value selects PurgeComm. The default 0 keeps file buffer flushing, as the log
       // line states.
       v.link.purgeCommMethod = On(x);
       Note(v, On(x) ? "PurgeComm enabled, fileflushbuffer disabled !"
                     : "PurgeComm disabled, fileflushbuffer enabled !");
     },
     {"CheckBoxPurgCOMM", F::StoreCheck}},
    {S::LastDelta, "LastDelta", "Configuration", "LastDelta", K::FloatText, 0, "0", kAny, false,
     [](V& v, double x) { v.LastDelta = x; }},
    {S::LastAlpha, "LastAlpha", "Configuration", "LastAlpha", K::FloatText, 0, "0", kAny, false,
     [](V& v, double x) {
       // LastDelta's row comes just before this one, so both coordinates are set when the pair is
       // logged.
       v.LastAlpha = x;
       Note(v, "LastAlphaDelta lu " + ShortestText(v.LastAlpha) + " " + ShortestText(v.LastDelta));
     }},
    // Where a mount whose tracking was stopped rests, whatever time it is now (store only).
    {S::LastAH, "LastAH", "", "", K::Float, 0, "", kAny, true,
     [](V& v, double x) { v.LastHourAngle = x; }},
    {S::DIR_AD, "DIR_AD", "Parameters", "DIR_AD", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.DIR_AD = On(x); },
     {"CheckBox_DIR_AD", F::Check, true}, {C::Direction, 0, SPEED(DIR_AD)}},
    {S::DIR_DEC, "DIR_DEC", "Parameters", "DIR_DEC", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.DIR_DEC = On(x); },
     {"CheckBox_DIR_DEC", F::Check, true}, {C::Direction, 1, SPEED(DIR_DEC)}},
    {S::Resol_AD, "Resol_AD", "Parameters", "Resol_AD", K::Integer, 4608000, "", kAny, false,
     [](V& v, double x) {
       // Raises before the field is assigned, so this row never sets a zero Alpha resolution,
       // whether the value came from the store or from the file.
       if (x == 0) Raise(kZeroAlphaResolutionText);
       v.settings.SpeedIntZELT.Resol_AD = static_cast<int32_t>(x);
     },
     {"Edit_Resol_AD", F::Whole, true}, {C::Resolution, 0, SPEED(Resol_AD)}},
    {S::Resol_DEC, "Resol_DEC", "Parameters", "Resol_DEC", K::Integer, 4608000, "", kAny, false,
     [](V& v, double x) {
       // Same rule as Resol_AD, with the Delta axis's message.
       if (x == 0) Raise(kZeroDeltaResolutionText);
       v.settings.SpeedIntZELT.Resol_DEC = static_cast<int32_t>(x);
     },
     {"Edit_Resol_DEC", F::Whole, true}, {C::Resolution, 1, SPEED(Resol_DEC)}},
    {S::V_Guidage_AD, "V_Guidage_AD", "Parameters", "V_Guidage_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) {
       // Both fields get the same value, so the rate that the rate orders restore starts equal to
       // the configured guide rate.
       v.settings.SpeedIntZELT.V_Guidage_AD = x;
       v.settings.SpeedIntZELT.V_Sideral_AD = x;
     },
     {"Edit_V_Guidage_AD", F::Rate3}, {C::GuideRate, 0, SPEED(V_Guidage_AD)}},
    {S::V_Guidage_DEC, "V_Guidage_DEC", "Parameters", "V_Guidage_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Guidage_DEC = x; },
     {"Edit_V_Guidage_DEC", F::Rate2}, {C::GuideRate, 1, SPEED(V_Guidage_DEC)}},
    {S::V_Corr_P_AD, "V_Corr_P_AD", "Parameters", "V_Corr_P_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_P_AD = x; },
     {"Edit_V_Corr_P_AD", F::Rate2}, {C::CorrPlusRate, 0, SPEED(V_Corr_P_AD)}},
    {S::V_Corr_P_DEC, "V_Corr_P_DEC", "Parameters", "V_Corr_P_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_P_DEC = x; },
     {"Edit_V_Corr_P_DEC", F::Rate2}, {C::CorrPlusRate, 1, SPEED(V_Corr_P_DEC)}},
    {S::V_Corr_M_AD, "V_Corr_M_AD", "Parameters", "V_Corr_M_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_M_AD = x; },
     {"Edit_V_Corr_M_AD", F::Rate2}, {C::CorrMinusRate, 0, SPEED(V_Corr_M_AD)}},
    {S::V_Corr_M_DEC, "V_Corr_M_DEC", "Parameters", "V_Corr_M_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_M_DEC = x; },
     {"Edit_V_Corr_M_DEC", F::Rate2}, {C::CorrMinusRate, 1, SPEED(V_Corr_M_DEC)}},
    {S::V_Point_L_AD, "V_Point_L_AD", "Parameters", "V_Point_L_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_L_AD = x; },
     {"Edit_V_Point_L_AD", F::Rate2}, {C::SlowRate, 0, SPEED(V_Point_L_AD)}},
    {S::V_Point_L_DEC, "V_Point_L_DEC", "Parameters", "V_Point_L_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_L_DEC = x; },
     {"Edit_V_Point_L_DEC", F::Rate2}, {C::SlowRate, 1, SPEED(V_Point_L_DEC)}},
    {S::V_Point_R_AD, "V_Point_R_AD", "Parameters", "V_Point_R_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_R_AD = x; },
     {"Edit_V_Point_R_AD", F::Rate2}, {C::FastRate, 0, SPEED(V_Point_R_AD)}},
    {S::V_Point_R_DEC, "V_Point_R_DEC", "Parameters", "V_Point_R_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_R_DEC = x; },
     {"Edit_V_Point_R_DEC", F::Rate2}, {C::FastRate, 1, SPEED(V_Point_R_DEC)}},
    {S::Accel_AD, "Accel_AD", "Parameters", "Accel_AD", K::IntegerText, 0, "0", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.Accel_AD = static_cast<int32_t>(x); },
     {"ComboBox_Accel_AD", F::Item}, {C::Accel, 0, SPEED(Accel_AD)}},
    {S::Accel_DEC, "Accel_DEC", "Parameters", "Accel_DEC", K::IntegerText, 0, "0", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.Accel_DEC = static_cast<int32_t>(x); },
     {"ComboBox_Accel_DEC", F::Item}, {C::Accel, 1, SPEED(Accel_DEC)}},
    {S::Backlash_Activated, "Backlash_Activated", "Parameters", "Backlash_Activated", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.backlash.Backlash_Activated = On(x); },
     {"CheckBoxActivateBacklash", F::Check, true}},
    {S::Backlash, "Backlash", "Parameters", "Backlash", K::FloatText, 20, "20", kAny, false,
     [](V& v, double x) { v.settings.backlash.Backlash = x; },
     {"NbreEditBacklash", F::General}},
    {S::Backlash_Delta_Mode, "Backlash_Delta_Mode", "Parameters", "Backlash_Delta_Mode", K::Integer, 0, "", kAny, false,
     [](V& v, double x) { v.settings.backlash.Backlash_Delta_Mode = static_cast<int32_t>(x); },
     {"RadioGroup_Mode_Correction_Delta", F::Item}},
    // The settings file holds seconds, the store milliseconds.
    {S::Backlash_Pause, "Backlash_Pause", "Parameters", "Backlash_Pause", K::Integer, 0, "", kSecondsToMilliseconds,
     false, [](V& v, double x) { v.settings.backlash.Backlash_Pause = static_cast<int32_t>(x); },
     {"ComboBoxPauseBacklash", F::PauseItem}},
    {S::Park_AH, "Park_AH", "ParkMode", "AH", K::Float, 0, "", kAny, false,
     [](V& v, double x) { v.settings.park.Park_AH = x; }},
    {S::Park_Dec, "Park_Dec", "ParkMode", "DEC", K::Float, 0, "", kAny, false,
     [](V& v, double x) { v.settings.park.Park_Dec = x; }},
    {S::Passage_Interdit, "Passage_Interdit", "Pointage", "Passage_Interdit", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.geometry.Passage_Interdit = On(x); },
     {"RadioGroupAlgorithmePointage", F::ItemWhenTrue, true}},
    {S::Monture_Allemande, "Monture_Allemande", "Pointage", "Monture_Allemande", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.Monture_Allemande = On(x); },
     {"RadioGroupTypeMonture", F::ItemWhenTrue, true}},
    {S::Angle_horaire_critique_Est, "Angle_horaire_critique_Est", "Pointage", "Angle_horaire_critique_Est", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Angle_horaire_critique_Est = x; },
     {"SpinEdit_Angle_horaire_critique_Est", F::Minutes, false, kOneHour}, {}, "Angle_Horaire_Critique_Est"},
    {S::Angle_horaire_critique_Ouest, "Angle_horaire_critique_Ouest", "Pointage", "Angle_horaire_critique_Ouest", K::Float, 0, "",
     kAny, false, [](V& v, double x) { v.settings.geometry.Angle_horaire_critique_Ouest = x; },
     {"SpinEdit_Angle_horaire_critique_Ouest", F::Minutes, false, kOneHour}, {},
     "Angle_Horaire_Critique_Ouest"},
    {S::Angle_horaire_Retournement, "Angle_horaire_Retournement", "Pointage", "Angle_horaire_Retournement", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Angle_horaire_Retournement = x; },
     {"SpinEdit_Angle_horaire_Retournement", F::Minutes, false, kOneHour}},
    {S::Rayon_minimal, "Rayon_minimal", "Pointage", "Rayon_minimal", K::Float, 0, "", kAny, false,
     [](V& v, double x) { v.settings.geometry.Rayon_minimal = x; },
     {"SpinEdit_Rayon_minimal", F::Degrees}},
    {S::Retournement_Autorise, "Retournement_Autorise", "Pointage", "Retournement_Autorise", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.geometry.Retournement_Autorise = On(x); },
     {"RadioGroup_retournement", F::ItemWhenFalse, true}, {}, "Retournement_autorise"},
    {S::Declinaison_Critique_Est, "Declinaison_Critique_Est", "Pointage", "Declinaison_Critique_Est", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Declinaison_Critique_Est = x; },
     {"SpinEdit_Declinaison_critique_Est", F::Degrees}, {}, "Declinaison_critique_Est"},
    {S::Declinaison_Critique_Ouest, "Declinaison_Critique_Ouest", "Pointage", "Declinaison_Critique_Ouest", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Declinaison_Critique_Ouest = x; },
     {"SpinEdit_Declinaison_critique_Ouest", F::Degrees}, {}, "Declinaison_critique_Ouest"},
    {S::TelescopeZenithOuest, "TelescopeZenithOuest", "", "", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.TelescopeZenithOuest = On(x); },
     {"RadioGroupEtatTelescope", F::StoreItem, true}},
    PEC_ROW(Amplitude0, amplitude, 1, "NbreEditAmplitude_PEC_0"),
    PEC_ROW(Amplitude1, amplitude, 2, "NbreEditAmplitude_PEC_1"),
    PEC_ROW(Amplitude2, amplitude, 3, "NbreEditAmplitude_PEC_2"),
    PEC_ROW(Amplitude3, amplitude, 4, "NbreEditAmplitude_PEC_3"),
    PEC_ROW(Phase0, phase, 1, "NbreEditPhase_PEC_0"),
    PEC_ROW(Phase1, phase, 2, "NbreEditPhase_PEC_1"),
    PEC_ROW(Phase2, phase, 3, "NbreEditPhase_PEC_2"),
    PEC_ROW(Phase3, phase, 4, "NbreEditPhase_PEC_3"),
    PEC_ROW(Periode0, period, 1, "NbreEditPeriode_PEC_0"),
    PEC_ROW(Periode1, period, 2, "NbreEditPeriode_PEC_1"),
    PEC_ROW(Periode2, period, 3, "NbreEditPeriode_PEC_2"),
    PEC_ROW(Periode3, period, 4, "NbreEditPeriode_PEC_3"),
    {S::PEC_Activated, "PEC_Activated", "PEC", "Activated", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.PEC_Activated = On(x); },
     {"CheckBoxActivatePEC", F::Check, true}},
    {S::King_Activated, "King_Activated", "King", "Activated", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.King_Activated = On(x); },
     {"CheckBoxActivateKing", F::Check, true}},
};

// clang-format on

#undef PEC_ROW
#undef SPEED

// The site is stored without a settings-file key: absent values are created as 0.
// clang-format off
constexpr SettingRow kConfigurationOnlyRows[] = {
    {S::Raq_Can, "Raq_Can", "Parameters", "Raq_Can", K::Bool, 0, "", kAny, false,
     nullptr, {"RadioGroup_Raquette", F::ItemWhenTrue}, {C::Paddle, -1}},
    {S::ReducAlpha, "ReducAlpha", "Parameters", "ReducAlpha", K::FloatText, 360, "360", kAny, false,
     nullptr, {"EditResolAlpha", F::General}},
    {S::ReducDelta, "ReducDelta", "Parameters", "ReducDelta", K::FloatText, 360, "360", kAny, false,
     nullptr, {"EditResolDelta", F::General}},
    {S::Longitude, "Longitude", "", "", K::Float, 0, "", kAny, false,
     nullptr, {"NbreEditLong"}},
    {S::Latitude, "Latitude", "", "", K::Float, 0, "", kAny, false,
     nullptr, {"NbreEditLat"}},
    {S::Altitude, "Altitude", "", "", K::Float, 0, "", kAny, false,
     nullptr, {"NbreEditAltitude", F::General}},
};
// clang-format on

// Every key has exactly one row, at its own place: the start-up's rows, then the entry's.
consteval bool EveryKeyHasItsRow() {
  // One counter walks both arrays, so entry k of kConfigurationOnlyRows must carry key size(kRows)
  // + k. With the 55 start-up rows, Raq_Can must be key 55.
  size_t i = 0;
  for (const SettingRow& row : kRows)
    if (row.id != static_cast<Setting>(i++)) return false;
  for (const SettingRow& row : kConfigurationOnlyRows)
    if (row.id != static_cast<Setting>(i++)) return false;
  // Also fails when the enum has more keys than rows, so a new key without a row does not compile.
  // Here kSettingCount must be 55 + 6 = 61.
  return i == kSettingCount;
}
static_assert(EveryKeyHasItsRow(), "the settings table's rows follow the keys, one row each");

}  // namespace

const SettingRow& Row(Setting key) {
  const auto index = static_cast<size_t>(key);
  constexpr size_t kStartupRows = std::size(kRows);
  // Direct indexing is valid only because of the static_assert above. Keys below 55 index kRows,
  // and the rest index kConfigurationOnlyRows at key - 55. For example, Latitude, key 59, is the
  // fifth configuration-only row.
  return index < kStartupRows ? kRows[index] : kConfigurationOnlyRows[index - kStartupRows];
}

std::string_view NameOf(Setting key) {
  return Row(key).name;
}

std::string_view EntryName(const SettingRow& row) {
  // A row that gives its own entry name uses it; every other row uses its store name.
  return row.entryName.empty() ? row.name : row.entryName;
}

const SettingRow* ControllerSetting(ControllerValue value, int axis) {
  // Only the start-up rows are searched. A match needs both the value and the axis, the first
  // matching row wins, and nullptr means no row.
  for (const SettingRow& row : kRows)
    if (row.controller.value == value && row.controller.axis == axis) return &row;
  return nullptr;
}

bool IsStored(const platform::SettingsStore& store, Setting key) {
  return store.Exists(NameOf(key));
}

double ReadStored(const platform::SettingsStore& store, Setting key) {
  const SettingRow& row = Row(key);
  // Booleans become 1 or 0, and int32 values convert to double exactly, so WriteStored can put the
  // result back unchanged.
  switch (row.kind) {
    case K::Bool:
      return store.ReadBool(row.name) ? 1 : 0;
    case K::Integer:
    case K::IntegerText:
      return store.ReadInteger(row.name);
    case K::Float:
    case K::FloatText:
      // Float kinds leave the switch and take the float read below, as does any kind value not
      // listed.
      break;
  }
  return store.ReadFloat(row.name);
}

void WriteStored(platform::SettingsStore& store, Setting key, double value) {
  const SettingRow& row = Row(key);
  switch (row.kind) {
    case K::Bool:
      // Any nonzero value writes true. Integer kinds truncate toward zero: 2.9 writes 2, and -2.9
      // writes -2.
      return store.WriteBool(row.name, value != 0);
    case K::Integer:
    case K::IntegerText:
      return store.WriteInteger(row.name, static_cast<int32_t>(value));
    case K::Float:
    case K::FloatText:
      break;
  }
  // Float and FloatText rows are written as floats, so a FloatText value is stored as a number,
  // not as the file's text.
  store.WriteFloat(row.name, value);
}

std::span<const SettingRow> SettingsTable() {
  // Only the start-up rows; ConfigurationOnlySettings gives the rest.
  return kRows;
}

const SettingRow* FindSetting(std::string_view name) {
  // Names match regardless of ASCII case, so "port" finds the Port row. Only start-up rows are
  // searched here.
  for (const SettingRow& row : kRows)
    if (SameName(row.name, name)) return &row;
  return nullptr;
}

std::span<const SettingRow> ConfigurationOnlySettings() {
  return kConfigurationOnlyRows;
}

const SettingRow* FindAnySetting(std::string_view name) {
  // Start-up rows are tried first, then the configuration-only rows, so a name found in kRows
  // always resolves to that row.
  if (const SettingRow* row = FindSetting(name)) return row;
  for (const SettingRow& row : kConfigurationOnlyRows)
    if (SameName(row.name, name)) return &row;
  return nullptr;
}

double ReadSetting(SettingsMigration& read, const SettingRow& row) {
  // An empty section marks a row as store-only. Bool, Integer and Float rows then neither read the
  // file nor write the store. The text kinds have no store-only branch and always use the file
  // key.
  const bool storeOnly = row.section.empty();
  switch (row.kind) {
    case K::Bool:
      // The default is true for any nonzero defaultValue, so FindAutoPort's 1 makes an absent
      // switch true. The result is returned as 1 or 0.
      return (storeOnly ? read.StoreBool(row.name, On(row.defaultValue))
                        : read.Bool(row.name, row.section, row.key, On(row.defaultValue)))
                 ? 1
                 : 0;
    case K::Integer: {
      // The default narrows to int32. The row's rule then checks the stored value, or the scaled
      // file value, so Backlash_Pause 2 in the file is returned and stored as 2000.
      const auto fallback = static_cast<int32_t>(row.defaultValue);
      return storeOnly ? read.StoreInteger(row.name, fallback, row.rule)
                       : read.Integer(row.name, row.section, row.key, fallback, row.rule);
    }
    case K::Float:
      return storeOnly ? read.StoreFloat(row.name, row.defaultValue)
                       : read.Float(row.name, row.section, row.key, row.defaultValue);
    case K::IntegerText:
      // The Accel rows read their text, "0" by default. A text that is no whole number raises
      // instead of giving the default.
      return read.IntegerFromText(row.name, row.section, row.key, row.defaultText);
    case K::FloatText:
      return read.FloatFromText(row.name, row.section, row.key, row.defaultText);
  }
  // Reached only for a kind value outside the five handled above.
  return row.defaultValue;
}

}  // namespace zelt::config
