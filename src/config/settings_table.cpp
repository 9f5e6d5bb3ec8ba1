#include "config/settings_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/error.h"
#include "common/format.h"
#include "common/same_name.h"
#include "diag/log.h"

namespace zelt::config {
namespace {

using K = SettingKind;
using V = StartupValues;

constexpr std::string_view kPlace = "InitCodeurs";
constexpr IntegerRule kAny{};
constexpr IntegerRule kPortRule{1, 0, 255};
constexpr IntegerRule kTimeOutRule{1, 0, 65535};
constexpr IntegerRule kSecondsToMilliseconds{1000, INT32_MIN, INT32_MAX};

void Note(V& v, std::string_view text) {
  if (v.log != nullptr) v.log->LogLine(kPlace, text);
}

uint16_t ClampTimeOut(double milliseconds) {
  return static_cast<uint16_t>(std::clamp(milliseconds, 100.0, 5000.0));
}

bool On(double value) {
  return value != 0;
}

// A PEC harmonic slot (1..4 in the records) of one table.
template <std::array<double, PecTables::kSlots + 1> PecTables::*table, int slot>
void LandPec(V& v, double value) {
  (v.settings.pec.*table)[slot] = value;
}

#define PEC_ROW(name, member, slot) \
  { name, "PEC", name, K::Float, 0, "", kAny, false, &LandPec<&PecTables::member, slot> }

const SettingRow kRows[] = {
    // The log switch first, so that the rest is logged.
    {"LogEnabled", "", "", K::Bool, 0, "", kAny, false,
     [](V& v, double x) {
       v.settings.LogEnabled = On(x);
       if (v.log != nullptr) v.log->SetEnabled(On(x));
       Note(v, "Init started");
     }},
    {"Port", "Configuration", "Port", K::Integer, 1, "", kPortRule, false,
     [](V& v, double x) {
       v.link.port = static_cast<uint8_t>(x);
       v.link.findAutoPort = true;
     }},
    // The auto search stays on unless a port was chosen before and the switch reads false.
    {"FindAutoPort", "", "", K::Bool, 1, "", kAny, true,
     [](V& v, double x) {
       if (!v.portStored) return;
       v.link.findAutoPort = On(x);
       Note(v, On(x) ? "AutoComPort enabled" : "AutoComPort disabled");
     }},
    {"TimeOutMs_ConnectionsWrite", "", "", K::Integer, 500, "", kTimeOutRule, false,
     [](V& v, double x) {
       v.link.writeTimeoutMs = ClampTimeOut(x);
       Note(v, "TimeOUTWrite_PortMs : " + std::to_string(v.link.writeTimeoutMs));
     }},
    {"TimeOutMs_ConnectionsRead", "", "", K::Integer, 3000, "", kTimeOutRule, false,
     [](V& v, double x) {
       v.link.readTimeoutMs = ClampTimeOut(x);
       Note(v, "TimeOUTRead_PortMs : " + std::to_string(v.link.readTimeoutMs));
     }},
    {"PurgeCommMethod", "", "", K::Bool, 0, "", kAny, false,
     [](V& v, double x) {
       v.link.purgeCommMethod = On(x);
       Note(v, On(x) ? "PurgeComm enabled, fileflushbuffer disabled !"
                     : "PurgeComm disabled, fileflushbuffer enabled !");
     }},
    {"LastDelta", "Configuration", "LastDelta", K::FloatText, 0, "0", kAny, false,
     [](V& v, double x) { v.LastDelta = x; }},
    {"LastAlpha", "Configuration", "LastAlpha", K::FloatText, 0, "0", kAny, false,
     [](V& v, double x) {
       v.LastAlpha = x;
       Note(v, "LastAlphaDelta lu " + ShortestText(v.LastAlpha) + " " + ShortestText(v.LastDelta));
     }},
    {"DIR_AD", "Parameters", "DIR_AD", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.DIR_AD = On(x); }},
    {"DIR_DEC", "Parameters", "DIR_DEC", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.DIR_DEC = On(x); }},
    {"Resol_AD", "Parameters", "Resol_AD", K::Integer, 4608000, "", kAny, false,
     [](V& v, double x) {
       if (x == 0) Raise(kZeroAlphaResolutionText);
       v.settings.SpeedIntZELT.Resol_AD = static_cast<int32_t>(x);
     }},
    {"Resol_DEC", "Parameters", "Resol_DEC", K::Integer, 4608000, "", kAny, false,
     [](V& v, double x) {
       if (x == 0) Raise(kZeroDeltaResolutionText);
       v.settings.SpeedIntZELT.Resol_DEC = static_cast<int32_t>(x);
     }},
    {"V_Guidage_AD", "Parameters", "V_Guidage_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) {
       v.settings.SpeedIntZELT.V_Guidage_AD = x;
       v.settings.SpeedIntZELT.V_Sideral_AD = x;
     }},
    {"V_Guidage_DEC", "Parameters", "V_Guidage_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Guidage_DEC = x; }},
    {"V_Corr_P_AD", "Parameters", "V_Corr_P_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_P_AD = x; }},
    {"V_Corr_P_DEC", "Parameters", "V_Corr_P_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_P_DEC = x; }},
    {"V_Corr_M_AD", "Parameters", "V_Corr_M_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_M_AD = x; }},
    {"V_Corr_M_DEC", "Parameters", "V_Corr_M_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Corr_M_DEC = x; }},
    {"V_Point_L_AD", "Parameters", "V_Point_L_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_L_AD = x; }},
    {"V_Point_L_DEC", "Parameters", "V_Point_L_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_L_DEC = x; }},
    {"V_Point_R_AD", "Parameters", "V_Point_R_AD", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_R_AD = x; }},
    {"V_Point_R_DEC", "Parameters", "V_Point_R_DEC", K::FloatText, 1, "1", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.V_Point_R_DEC = x; }},
    {"Accel_AD", "Parameters", "Accel_AD", K::IntegerText, 0, "0", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.Accel_AD = static_cast<int32_t>(x); }},
    {"Accel_DEC", "Parameters", "Accel_DEC", K::IntegerText, 0, "0", kAny, false,
     [](V& v, double x) { v.settings.SpeedIntZELT.Accel_DEC = static_cast<int32_t>(x); }},
    {"Backlash_Activated", "Parameters", "Backlash_Activated", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.backlash.Backlash_Activated = On(x); }},
    {"Backlash", "Parameters", "Backlash", K::FloatText, 20, "20", kAny, false,
     [](V& v, double x) { v.settings.backlash.Backlash = x; }},
    {"Backlash_Delta_Mode", "Parameters", "Backlash_Delta_Mode", K::Integer, 0, "", kAny, false,
     [](V& v, double x) { v.settings.backlash.Backlash_Delta_Mode = static_cast<int32_t>(x); }},
    // The settings file holds seconds, the store milliseconds.
    {"Backlash_Pause", "Parameters", "Backlash_Pause", K::Integer, 0, "", kSecondsToMilliseconds,
     false, [](V& v, double x) { v.settings.backlash.Backlash_Pause = static_cast<int32_t>(x); }},
    {"Park_AH", "ParkMode", "AH", K::Float, 0, "", kAny, false,
     [](V& v, double x) { v.settings.park.Park_AH = x; }},
    {"Park_Dec", "ParkMode", "DEC", K::Float, 0, "", kAny, false,
     [](V& v, double x) { v.settings.park.Park_Dec = x; }},
    {"Passage_Interdit", "Pointage", "Passage_Interdit", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.geometry.Passage_Interdit = On(x); }},
    {"Monture_Allemande", "Pointage", "Monture_Allemande", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.Monture_Allemande = On(x); }},
    {"Angle_horaire_critique_Est", "Pointage", "Angle_horaire_critique_Est", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Angle_horaire_critique_Est = x; }},
    {"Angle_horaire_critique_Ouest", "Pointage", "Angle_horaire_critique_Ouest", K::Float, 0, "",
     kAny, false, [](V& v, double x) { v.settings.geometry.Angle_horaire_critique_Ouest = x; }},
    {"Angle_horaire_Retournement", "Pointage", "Angle_horaire_Retournement", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Angle_horaire_Retournement = x; }},
    {"Rayon_minimal", "Pointage", "Rayon_minimal", K::Float, 0, "", kAny, false,
     [](V& v, double x) { v.settings.geometry.Rayon_minimal = x; }},
    {"Retournement_Autorise", "Pointage", "Retournement_Autorise", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.geometry.Retournement_Autorise = On(x); }},
    {"Declinaison_Critique_Est", "Pointage", "Declinaison_Critique_Est", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Declinaison_Critique_Est = x; }},
    {"Declinaison_Critique_Ouest", "Pointage", "Declinaison_Critique_Ouest", K::Float, 0, "", kAny,
     false, [](V& v, double x) { v.settings.geometry.Declinaison_Critique_Ouest = x; }},
    {"TelescopeZenithOuest", "", "", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.TelescopeZenithOuest = On(x); }},
    PEC_ROW("Amplitude0", amplitude, 1),
    PEC_ROW("Amplitude1", amplitude, 2),
    PEC_ROW("Amplitude2", amplitude, 3),
    PEC_ROW("Amplitude3", amplitude, 4),
    PEC_ROW("Phase0", phase, 1),
    PEC_ROW("Phase1", phase, 2),
    PEC_ROW("Phase2", phase, 3),
    PEC_ROW("Phase3", phase, 4),
    PEC_ROW("Periode0", period, 1),
    PEC_ROW("Periode1", period, 2),
    PEC_ROW("Periode2", period, 3),
    PEC_ROW("Periode3", period, 4),
    {"PEC_Activated", "PEC", "Activated", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.PEC_Activated = On(x); }},
    {"King_Activated", "King", "Activated", K::Bool, 0, "", kAny, false,
     [](V& v, double x) { v.settings.King_Activated = On(x); }},
};

#undef PEC_ROW

// The site is stored without a settings-file key: absent values are created as 0.
const SettingRow kConfigurationOnlyRows[] = {
    {"Raq_Can", "Parameters", "Raq_Can", K::Bool, 0, "", kAny, false, nullptr},
    {"ReducAlpha", "Parameters", "ReducAlpha", K::FloatText, 360, "360", kAny, false, nullptr},
    {"ReducDelta", "Parameters", "ReducDelta", K::FloatText, 360, "360", kAny, false, nullptr},
    {"Longitude", "", "", K::Float, 0, "", kAny, false, nullptr},
    {"Latitude", "", "", K::Float, 0, "", kAny, false, nullptr},
    {"Altitude", "", "", K::Float, 0, "", kAny, false, nullptr},
};

}  // namespace

std::span<const SettingRow> SettingsTable() {
  return kRows;
}

const SettingRow* FindSetting(std::string_view name) {
  for (const SettingRow& row : kRows)
    if (SameName(row.name, name)) return &row;
  return nullptr;
}

std::span<const SettingRow> ConfigurationOnlySettings() {
  return kConfigurationOnlyRows;
}

const SettingRow* FindAnySetting(std::string_view name) {
  if (const SettingRow* row = FindSetting(name)) return row;
  for (const SettingRow& row : kConfigurationOnlyRows)
    if (SameName(row.name, name)) return &row;
  return nullptr;
}

double ReadSetting(SettingsMigration& read, const SettingRow& row) {
  const bool storeOnly = row.section.empty();
  switch (row.kind) {
    case K::Bool:
      return (storeOnly ? read.StoreBool(row.name, On(row.defaultValue))
                        : read.Bool(row.name, row.section, row.key, On(row.defaultValue)))
                 ? 1
                 : 0;
    case K::Integer: {
      const auto fallback = static_cast<int32_t>(row.defaultValue);
      return storeOnly ? read.StoreInteger(row.name, fallback, row.rule)
                       : read.Integer(row.name, row.section, row.key, fallback, row.rule);
    }
    case K::Float:
      return read.Float(row.name, row.section, row.key, row.defaultValue);
    case K::IntegerText:
      return read.IntegerFromText(row.name, row.section, row.key, row.defaultText);
    case K::FloatText:
      return read.FloatFromText(row.name, row.section, row.key, row.defaultText);
  }
  return row.defaultValue;
}

}  // namespace zelt::config
