// The settings part of the connection start-up: reads every row of the settings table in order
// (config/settings_table.h), migrating missing ones from the settings file, stores the site
// given by the host and computes the derived backlash values. Host thread.
#pragma once

#include <string_view>

#include "config/ini_file.h"
#include "config/settings_table.h"
#include "platform/settings_store.h"

namespace zelt {
class Log;
}

namespace zelt::config {

// Reads the rows in order, logging at place "InitCodeurs": the log switch first (then "Init
// started"), the port, auto search, time-outs and purge method lines, "LastAlphaDelta lu
// <alpha> <delta>". Then writes the site (`latitude`, `longitude`: radians, north and west
// positive) to the store and logs "Init lat=… long=…", and computes the derived values.
// Starts from `current` and `currentLink` (what no row reads is kept) and returns the whole
// result; nothing is returned when a value fails: DriverError with the message of the failing
// value (the store values written before it stay written), or one of the two fatal
// zero-resolution texts. The time-outs are clamped to 100..5000 ms.
StartupValues ReadStartupSettings(platform::SettingsStore& store, const IniFile& settingsFile,
                                  Log& log, const SettingsRecords& current,
                                  const LinkSettings& currentLink, double latitude,
                                  double longitude);

// The backlash of `backlash` arc minutes in steps of an axis of `resolution` microsteps per
// turn (the setting `resolutionKey`, Resol_AD or Resol_DEC): Round(resolution x backlash / 60 /
// 360), half to even; the range error naming both values when it does not fit 32 bits.
int32_t BacklashSteps(Setting resolutionKey, int32_t resolution, double backlash);

// Opens the store, writes one boolean value, closes the store; returns true. Raises DriverError
// when the store cannot be opened or written.
bool WriteRegistryBool(const platform::SettingsStoreOpener& settings, std::string_view name,
                       bool value);
bool WriteRegistryBool(const platform::SettingsStoreOpener& settings, Setting key, bool value);

}  // namespace zelt::config
