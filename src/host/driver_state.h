// The driver's one state object: the records the exports share, with their named locks.
// One process-wide instance lives from library load to unload (host/exports/library_instance);
// tests create their own around fake platform seams.
//
// Construction follows the load order and destruction runs it backwards:
//   1. host texts and SideLock, MoveStateLock, PecLock, PositionLock
//   2. the log (file name, counter scale, folder)
//   3. PortLock
//   4. ConsoleLock, PecRequestLock and the console's measured values
// A LoadMark closes each unit and reports it to the optional LoadObserver, so members a unit
// gains later belong before its mark.
// All locks are re-entrant for the owning thread. Hold a lock only to copy what it guards;
// the only nestings are PecLock inside ConsoleLock and LogLock inside PortLock.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "config/settings_records.h"
#include "diag/log.h"
#include "host/load_observer.h"
#include "host/version_field.h"
#include "link/link_settings.h"
#include "platform/serial_port.h"
#include "platform/version.h"
#include "position/position_record.h"

namespace zelt::platform {
class Clock;
class MainThread;
class SettingsStoreOpener;
class Ui;
}  // namespace zelt::platform

namespace zelt {

// Six library-owned texts of 1024 UTF-16 characters (zero-terminated) handed to the host.
struct HostTexts {
  static constexpr size_t kLength = 1024;
  using Buffer = std::array<char16_t, kLength>;
  Buffer pluginName{}, authors{}, description{}, version{}, releaseDate{};
  Buffer versionText{};  // the text returned by GetDLLVer
};

struct PlatformSeams {
  platform::Clock& clock;
  platform::MainThread& mainThread;
  platform::Ui& ui;
  std::string documentsFolder;
  // Where the settings store is opened: platform::UserSettingsStore() in the library, a
  // config::MemorySettings in tests.
  const platform::SettingsStoreOpener& settingsStore;
  // Optional: sees each unit built and released (tests).
  LoadObserver* observer = nullptr;
  // The version resource's strings (ReturnDLLinfos, GetDLLVer).
  VersionStringReader readVersion = &platform::ReadVersionString;
};

class DriverState {
 public:
  explicit DriverState(const PlatformSeams& seams);
  DriverState(const DriverState&) = delete;
  DriverState& operator=(const DriverState&) = delete;

  platform::Clock& clock;
  platform::MainThread& mainThread;
  platform::Ui& ui;
  const std::string documentsFolder;
  const platform::SettingsStoreOpener& settingsStore;
  LoadObserver* const observer;
  const VersionStringReader readVersion;

  // 1. settings-and-state unit
  std::unique_ptr<HostTexts> texts = std::make_unique<HostTexts>();
  std::recursive_mutex SideLock;
  std::recursive_mutex MoveStateLock;
  std::recursive_mutex PecLock;
  std::recursive_mutex PositionLock;
  LoadMark settingsAndStateLoaded{observer, LoadUnit::SettingsAndState};

  // 2. log unit
  Log log;
  LoadMark logLoaded{observer, LoadUnit::Log};

  // 3. port unit
  std::recursive_mutex PortLock;
  LoadMark portLoaded{observer, LoadUnit::Port};

  // 4. console unit
  std::recursive_mutex ConsoleLock;
  std::recursive_mutex PecRequestLock;
  LoadMark consoleLoaded{observer, LoadUnit::Console};

  // Port settings (time-outs, purge method, port number).
  link::LinkSettings linkSettings;
  // The connection's open port, 0 while closed. Set by the connection's start-up and cleared by
  // its shutdown on the host's thread, while no timer that exchanges on it runs.
  platform::SerialHandle PortHandle = 0;

  // Settings read at connection start-up (config/startup_settings.h). settings.pec is guarded
  // by PecLock; the rest belongs to the user-interface thread.
  SettingsRecords settings;

  // Mount geometry (settings).
  bool Monture_Allemande = false;
  // Pier side, true = tube on the west side. Guarded by SideLock.
  bool TelescopeZenithOuest = false;

  // Reported and raw position. Guarded by PositionLock.
  PositionRecord position;

  // Parked: the mount is parked (read from the controller at start-up, set when a park ends).
  // Parking: a park is running. Host thread only.
  bool Parked = false;
  bool Parking = false;
};

}  // namespace zelt
