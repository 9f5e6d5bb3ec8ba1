// The settings part of the connection start-up: reads every setting from the settings store in
// the fixed order of the reading table (migrating missing ones from the settings file), stores
// the site given by the host, computes the derived backlash values and fills the in-memory
// records. Runs on the host's user-interface thread.
#pragma once

#include <mutex>
#include <string_view>

#include "config/ini_file.h"
#include "config/settings_records.h"
#include "diag/log.h"
#include "link/link_settings.h"
#include "platform/settings_store.h"

namespace zelt {

// Where the start-up reads from and what it fills (usually the members of DriverState).
struct SettingsContext {
  platform::SettingsStore& store;
  const config::IniFile& settingsFile;
  Log& log;
  SettingsRecords& settings;
  link::LinkSettings& link;
  bool& Monture_Allemande;
  bool& TelescopeZenithOuest;      // guarded by sideLock
  std::recursive_mutex& sideLock;  // SideLock
  std::recursive_mutex& pecLock;   // PecLock, guards settings.pec
};

// The position stored at the last close (radians), for the position record.
struct LastPosition {
  double LastAlpha = 0;
  double LastDelta = 0;
};

// Reads the 45 settings in order, logging at place "InitCodeurs": the log switch first (then
// "Init started"), the port, auto search, time-outs and purge method lines, "LastAlphaDelta lu
// <alpha> <delta>". Then writes the site (`latitude`, `longitude`: radians, north and west
// positive) to the store and logs "Init lat=… long=…", and computes the derived values.
// The records are filled only when everything was read; a failure raises DriverError with the
// message of the failing value (the store values written before it stay written), or one of
// the two fatal zero-resolution texts. The time-outs are clamped to 100..5000 ms.
LastPosition ReadStartupSettings(SettingsContext& context, double latitude, double longitude);

// Opens the store, writes one boolean value, closes the store; returns true. Raises DriverError
// when the store cannot be opened or written.
bool WriteRegistryBool(const platform::SettingsStoreOpener& settings, std::string_view name,
                       bool value);

inline constexpr const char* kZeroAlphaResolutionText =
    "Fatal : La résolution en Alpha est nulle ! Verifier dans le panneau de configuration...";
inline constexpr const char* kZeroDeltaResolutionText =
    "Fatal : La résolution en Delta est nulle ! Verifier dans le panneau de configuration...";

}  // namespace zelt
