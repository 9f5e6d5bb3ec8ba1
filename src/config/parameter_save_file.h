// The setup dialog's parameter save file ("&Sauver", "&Charger"): the "Paramètres" page and the
// port in the profile layout of the settings file, so that the settings file itself can be
// loaded: each value is under its settings-file section and key (config/settings_table.h).
// Writing into an existing file replaces these keys in place and keeps every other section and
// key. Host thread; one file at a time.
//
//   [Configuration] Port
//   [Parameters]    DIR_AD, DIR_DEC, Raq_Can, Resol_AD, Resol_DEC, ReducAlpha, ReducDelta,
//                   the ten speeds (V_Guidage_AD, V_Guidage_DEC, V_Corr_P_AD, V_Corr_P_DEC,
//                   V_Corr_M_AD, V_Corr_M_DEC, V_Point_L_AD, V_Point_L_DEC, V_Point_R_AD,
//                   V_Point_R_DEC), Accel_AD, Accel_DEC
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "config/settings_table.h"

namespace zelt::config {

// The speeds in the order of the file and of the configuration entry's storing.
inline constexpr std::array<Setting, 10> kSpeedSettings = {
    Setting::V_Guidage_AD, Setting::V_Guidage_DEC, Setting::V_Corr_P_AD,  Setting::V_Corr_P_DEC,
    Setting::V_Corr_M_AD,  Setting::V_Corr_M_DEC,  Setting::V_Point_L_AD, Setting::V_Point_L_DEC,
    Setting::V_Point_R_AD, Setting::V_Point_R_DEC};

struct SavedParameters {
  std::optional<int32_t> port;  // 0..255; on loading nothing when missing from 0..255
  bool dirAD = false;
  bool dirDEC = false;
  bool raqCan = false;
  int32_t resolAD = 4608000;  // microsteps per turn
  int32_t resolDEC = 4608000;
  std::string reducAlpha = "360";  // texts as the fields hold them
  std::string reducDelta = "360";
  std::array<std::string, 10> speeds;  // by kSpeedSettings, as the fields hold them
  int32_t accelAD = 0;                 // item numbers
  int32_t accelDEC = 0;
};

// "&Sauver": writes the keys in the order above (a port of nothing is not written). Raises what
// the file raises.
void SaveParameterFile(IniFile& file, const SavedParameters& values);

// "&Charger": the keys with their settings' defaults: Port 1 (nothing when outside 0..255),
// booleans false (any whole number but 0 is true), resolutions 4608000 (also for a text that is
// not a whole number), teeth "360", speeds "1", accelerations 0.
SavedParameters LoadParameterFile(const IniFile& file);

}  // namespace zelt::config
