/*
 * Reads the start-up settings row by row into a copy of the current records, then applies the
 * host's site and derives both axes' backlash steps from the resolutions and backlash the rows
 * set; it also writes single booleans to the store.
 */
#include "config/startup_settings.h"

#include <string>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "config/settings_migration.h"
#include "diag/log.h"

namespace zelt::config {

int32_t BacklashSteps(Setting resolutionKey, int32_t resolution, double backlash) {
  // Arc minutes to turns is / 60 / 360: 3686400 microsteps per turn and 10 arc minutes give
  // 3686400 x 10 / 21600 ≈ 1706.67, which rounds to 1707.
  const long double steps = static_cast<long double>(resolution) * backlash / 60 / 360;
  try {
    return RoundToInt32(static_cast<double>(steps));
  } catch (const DriverError&) {
    Raise(Format("%s : Backlash = %s, %s = %d", kRangeErrorText, ShortestText(backlash),
                 NameOf(resolutionKey), resolution));
  }
}

StartupValues ReadStartupSettings(platform::SettingsStore& store, const IniFile& settingsFile,
                                  Log& log, const SettingsRecords& current,
                                  const LinkSettings& currentLink, double latitude,
                                  double longitude) {
  SettingsMigration read(store, settingsFile);
  StartupValues values;
  values.settings = current;
  values.link = currentLink;
  values.portStored = IsStored(store, Setting::Port);
  // The rows' land functions can reach the log through `values` only during the loop; it is
  // cleared before returning so the result holds no pointer to the caller's log.
  values.log = &log;

  for (const SettingRow& row : SettingsTable()) {
    double value = row.defaultValue;
    // A non-lenient row is always read, and any DriverError it raises ends the whole read.
    if (!row.lenient) {
      value = ReadSetting(read, row);
    } else {
      // A lenient value that is absent or unreadable leaves memory as the rows before set it.
      if (!store.Exists(row.name)) continue;
      try {
        value = ReadSetting(read, row);
      } catch (const DriverError&) {
        continue;
      }
    }
    row.land(values, value);
  }

  // The host's site replaces the stored one at every start.
  SettingsRecords& s = values.settings;
  // Set after the loop so it overrides whatever a row stored for the site.
  s.Longitude = longitude;
  s.Latitude = latitude;
  WriteStored(store, Setting::Longitude, longitude);
  WriteStored(store, Setting::Latitude, latitude);
  log.LogLine("InitCodeurs", Format("Init lat=%1.5f long=%1.5f", latitude, longitude));

  BacklashSettings& b = s.backlash;
  // Needs the resolutions and backlash the rows have landed, so it comes after the loop; each axis
  // uses its own resolution with the shared backlash.
  b.stepsAlpha = BacklashSteps(Setting::Resol_AD, s.SpeedIntZELT.Resol_AD, b.Backlash);
  b.stepsDelta = BacklashSteps(Setting::Resol_DEC, s.SpeedIntZELT.Resol_DEC, b.Backlash);
  values.log = nullptr;
  return values;
}

bool WriteRegistryBool(const platform::SettingsStoreOpener& settings, std::string_view name,
                       bool value) {
  // The opened store lives only for this full expression, so it is closed right after the write.
  settings.Open()->WriteBool(name, value);
  return true;
}

bool WriteRegistryBool(const platform::SettingsStoreOpener& settings, Setting key, bool value) {
  return WriteRegistryBool(settings, NameOf(key), value);
}

}  // namespace zelt::config
