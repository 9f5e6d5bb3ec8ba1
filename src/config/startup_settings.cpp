#include "config/startup_settings.h"

#include <algorithm>
#include <string>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "config/settings_migration.h"

namespace zelt {
namespace {

constexpr std::string_view kPlace = "InitCodeurs";
constexpr config::IntegerRule kPortRule{1, 0, 255};
constexpr config::IntegerRule kTimeOutRule{1, 0, 65535};
constexpr config::IntegerRule kSecondsToMilliseconds{1000, INT32_MIN, INT32_MAX};

uint16_t ClampTimeOut(int32_t milliseconds) {
  return static_cast<uint16_t>(std::clamp(milliseconds, 100, 5000));
}

int32_t BacklashSteps(std::string_view resolutionName, int32_t resolution, double backlash) {
  const long double steps = static_cast<long double>(resolution) * backlash / 60 / 360;
  try {
    return RoundToInt32(static_cast<double>(steps));
  } catch (const DriverError&) {
    Raise(Format("%s : Backlash = %s, %s = %d", kRangeErrorText, ShortestText(backlash),
                 resolutionName, resolution));
  }
}

}  // namespace

LastPosition ReadStartupSettings(SettingsContext& context, double latitude, double longitude) {
  config::SettingsMigration read(context.store, context.settingsFile);
  Log& log = context.log;
  SettingsRecords s;
  {
    std::lock_guard<std::recursive_mutex> pecGuard(context.pecLock);
    s = context.settings;
  }
  link::LinkSettings link = context.link;
  LastPosition last;

  // The log switch first, so that the rest is logged.
  s.LogEnabled = read.StoreBool("LogEnabled", false);
  context.settings.LogEnabled = s.LogEnabled;
  log.SetEnabled(s.LogEnabled);
  log.LogLine(kPlace, "Init started");

  // Port; the auto search stays on unless a port was chosen before and the switch reads false.
  link.findAutoPort = true;
  const bool portStored = context.store.Exists("Port");
  link.port = static_cast<uint8_t>(read.Integer("Port", "Configuration", "Port", 1, kPortRule));
  if (portStored) {
    try {
      link.findAutoPort = context.store.ReadBool("FindAutoPort");
      log.LogLine(kPlace, link.findAutoPort ? "AutoComPort enabled" : "AutoComPort disabled");
    } catch (const std::exception&) {
      link.findAutoPort = true;
    }
  }

  // Port time-outs and buffer method.
  link.writeTimeoutMs =
      ClampTimeOut(read.StoreInteger("TimeOutMs_ConnectionsWrite", 500, kTimeOutRule));
  log.LogLine(kPlace, "TimeOUTWrite_PortMs : " + std::to_string(link.writeTimeoutMs));
  link.readTimeoutMs =
      ClampTimeOut(read.StoreInteger("TimeOutMs_ConnectionsRead", 3000, kTimeOutRule));
  log.LogLine(kPlace, "TimeOUTRead_PortMs : " + std::to_string(link.readTimeoutMs));
  link.purgeCommMethod = read.StoreBool("PurgeCommMethod", false);
  log.LogLine(kPlace, link.purgeCommMethod ? "PurgeComm enabled, fileflushbuffer disabled !"
                                           : "PurgeComm disabled, fileflushbuffer enabled !");

  // Position at the last close.
  last.LastDelta = read.FloatFromText("LastDelta", "Configuration", "LastDelta", "0");
  last.LastAlpha = read.FloatFromText("LastAlpha", "Configuration", "LastAlpha", "0");
  log.LogLine(kPlace, "LastAlphaDelta lu " + ShortestText(last.LastAlpha) + " " +
                          ShortestText(last.LastDelta));

  // Axes: directions, resolutions, rates, accelerations; backlash.
  SpeedRecord& v = s.SpeedIntZELT;
  v.DIR_AD = read.Bool("DIR_AD", "Parameters", "DIR_AD", false);
  v.DIR_DEC = read.Bool("DIR_DEC", "Parameters", "DIR_DEC", false);
  v.Resol_AD = read.Integer("Resol_AD", "Parameters", "Resol_AD", 4608000);
  if (v.Resol_AD == 0) Raise(kZeroAlphaResolutionText);
  v.Resol_DEC = read.Integer("Resol_DEC", "Parameters", "Resol_DEC", 4608000);
  if (v.Resol_DEC == 0) Raise(kZeroDeltaResolutionText);
  v.V_Guidage_AD = read.FloatFromText("V_Guidage_AD", "Parameters", "V_Guidage_AD", "1");
  v.V_Sideral_AD = v.V_Guidage_AD;
  v.V_Guidage_DEC = read.FloatFromText("V_Guidage_DEC", "Parameters", "V_Guidage_DEC", "1");
  v.V_Corr_P_AD = read.FloatFromText("V_Corr_P_AD", "Parameters", "V_Corr_P_AD", "1");
  v.V_Corr_P_DEC = read.FloatFromText("V_Corr_P_DEC", "Parameters", "V_Corr_P_DEC", "1");
  v.V_Corr_M_AD = read.FloatFromText("V_Corr_M_AD", "Parameters", "V_Corr_M_AD", "1");
  v.V_Corr_M_DEC = read.FloatFromText("V_Corr_M_DEC", "Parameters", "V_Corr_M_DEC", "1");
  v.V_Point_L_AD = read.FloatFromText("V_Point_L_AD", "Parameters", "V_Point_L_AD", "1");
  v.V_Point_L_DEC = read.FloatFromText("V_Point_L_DEC", "Parameters", "V_Point_L_DEC", "1");
  v.V_Point_R_AD = read.FloatFromText("V_Point_R_AD", "Parameters", "V_Point_R_AD", "1");
  v.V_Point_R_DEC = read.FloatFromText("V_Point_R_DEC", "Parameters", "V_Point_R_DEC", "1");
  v.Accel_AD = read.IntegerFromText("Accel_AD", "Parameters", "Accel_AD", "0");
  v.Accel_DEC = read.IntegerFromText("Accel_DEC", "Parameters", "Accel_DEC", "0");

  BacklashSettings& b = s.backlash;
  b.Backlash_Activated = read.Bool("Backlash_Activated", "Parameters", "Backlash_Activated", false);
  b.Backlash = read.FloatFromText("Backlash", "Parameters", "Backlash", "20");
  b.Backlash_Delta_Mode =
      read.Integer("Backlash_Delta_Mode", "Parameters", "Backlash_Delta_Mode", 0);
  b.Backlash_Pause =
      read.Integer("Backlash_Pause", "Parameters", "Backlash_Pause", 0, kSecondsToMilliseconds);

  // Park position, slew geometry, pier side.
  s.park.Park_AH = read.Float("Park_AH", "ParkMode", "AH", 0);
  s.park.Park_Dec = read.Float("Park_Dec", "ParkMode", "DEC", 0);
  MountGeometry& g = s.geometry;
  g.Passage_Interdit = read.Bool("Passage_Interdit", "Pointage", "Passage_Interdit", false);
  const bool germanMount = read.Bool("Monture_Allemande", "Pointage", "Monture_Allemande", false);
  g.Angle_horaire_critique_Est =
      read.Float("Angle_horaire_critique_Est", "Pointage", "Angle_horaire_critique_Est", 0);
  g.Angle_horaire_critique_Ouest =
      read.Float("Angle_horaire_critique_Ouest", "Pointage", "Angle_horaire_critique_Ouest", 0);
  g.Angle_horaire_Retournement =
      read.Float("Angle_horaire_Retournement", "Pointage", "Angle_horaire_Retournement", 0);
  g.Rayon_minimal = read.Float("Rayon_minimal", "Pointage", "Rayon_minimal", 0);
  g.Retournement_Autorise =
      read.Bool("Retournement_Autorise", "Pointage", "Retournement_Autorise", false);
  g.Declinaison_Critique_Est =
      read.Float("Declinaison_Critique_Est", "Pointage", "Declinaison_Critique_Est", 0);
  g.Declinaison_Critique_Ouest =
      read.Float("Declinaison_Critique_Ouest", "Pointage", "Declinaison_Critique_Ouest", 0);
  const bool westSide = read.StoreBool("TelescopeZenithOuest", false);

  // PEC harmonics (store slots 1..4) and the PEC and King switches.
  PecTables pec = s.pec;
  const struct {
    const char* prefix;
    std::array<double, PecTables::kSlots + 1>& slots;
  } tables[] = {{"Amplitude", pec.amplitude}, {"Phase", pec.phase}, {"Periode", pec.period}};
  for (const auto& table : tables) {
    for (int i = 0; i < 4; ++i) {
      const std::string name = table.prefix + std::to_string(i);
      table.slots[static_cast<size_t>(i) + 1] = read.Float(name, "PEC", name, 0);
    }
  }
  s.PEC_Activated = read.Bool("PEC_Activated", "PEC", "Activated", false);
  s.King_Activated = read.Bool("King_Activated", "King", "Activated", false);

  // The host's site replaces the stored one at every start.
  s.Longitude = longitude;
  s.Latitude = latitude;
  context.store.WriteFloat("Longitude", longitude);
  context.store.WriteFloat("Latitude", latitude);
  log.LogLine(kPlace, Format("Init lat=%1.5f long=%1.5f", latitude, longitude));

  b.savedActivated = b.Backlash_Activated;
  b.stepsAlpha = BacklashSteps("Resol_AD", v.Resol_AD, b.Backlash);
  b.stepsDelta = BacklashSteps("Resol_DEC", v.Resol_DEC, b.Backlash);

  // Everything was read: fill the records.
  {
    std::lock_guard<std::recursive_mutex> pecGuard(context.pecLock);
    s.pec = pec;
    context.settings = s;
  }
  context.link = link;
  context.Monture_Allemande = germanMount;
  {
    std::lock_guard<std::recursive_mutex> sideGuard(context.sideLock);
    context.TelescopeZenithOuest = westSide;
  }
  return last;
}

bool WriteRegistryBool(const platform::SettingsStoreOpener& settings, std::string_view name,
                       bool value) {
  settings.Open()->WriteBool(name, value);
  return true;
}

}  // namespace zelt
