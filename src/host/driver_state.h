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
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "config/settings_records.h"
#include "diag/log.h"
#include "host/load_observer.h"
#include "host/version_field.h"
#include "link/link_settings.h"
#include "link/port_exchange.h"
#include "platform/hires_backend.h"
#include "platform/serial_port.h"
#include "platform/version.h"
#include "platform/window_timers.h"
#include "position/position_record.h"

namespace zelt::platform {
class Clock;
class MainThread;
class SettingsStoreOpener;
class Ui;
}  // namespace zelt::platform

namespace zelt::timing {
class WindowTimer;
}
namespace zelt::motion {
class TTimerPulse;
}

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
  // The serial ports, the high-resolution timer backend and the main thread's window timers;
  // tests pass fakes.
  platform::SerialPorts& serialPorts = platform::SystemSerialPorts();
  platform::HiResBackend& hiResBackend = platform::SystemHiResBackend();
  platform::WindowTimers& windowTimers = platform::SystemWindowTimers();
  // Optional: sees each unit built and released (tests).
  LoadObserver* observer = nullptr;
  // The version resource's strings (ReturnDLLinfos, GetDLLVer).
  VersionStringReader readVersion = &platform::ReadVersionString;
};

class DriverState {
 public:
  explicit DriverState(const PlatformSeams& seams);
  ~DriverState();
  DriverState(const DriverState&) = delete;
  DriverState& operator=(const DriverState&) = delete;

  platform::Clock& clock;
  platform::MainThread& mainThread;
  platform::Ui& ui;
  const std::string documentsFolder;
  const platform::SettingsStoreOpener& settingsStore;
  platform::SerialPorts& serialPorts;
  platform::HiResBackend& hiResBackend;
  platform::WindowTimers& windowTimers;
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
  // The one exchange every controller order of the driver goes through (serialised by PortLock).
  link::PortExchange portExchange{serialPorts, clock, log, PortLock, linkSettings};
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

  // The speed index (0..2) each axis was last started at by a manual move, [0] Alpha,
  // [1] Delta; it decides how a stop ends the axis. Guarded by MoveStateLock, copied in and out
  // as a pair.
  std::array<uint8_t, 2> MoveSpeedState{};
  // Stops in progress (host thread and pulse timers): a manual move that finds exactly 1 is
  // dropped. Changed only by atomic increment, decrement and compare-exchange.
  std::atomic<int32_t> StopPending{0};

  // The connection's timers. Created and freed on the host's thread by the connection's
  // start-up and shutdown; null while absent, and the motion code tolerates that. The window
  // timers (backlash take-up, delayed start of a slew's second axis, park sequence) run on the
  // host's thread; a pulse timer's worker only reads backlashTimer->Enabled(), so the window
  // timers are created before and freed after the pulse timers. Declared last: destroyed first.
  std::unique_ptr<timing::WindowTimer> backlashTimer;
  std::unique_ptr<timing::WindowTimer> retarderTimer;
  std::unique_ptr<timing::WindowTimer> parkTimer;
  // The pulse-guiding timers (motion/pulse_guiding.h: CreatePulseTimers, FreePulseTimers).
  std::unique_ptr<motion::TTimerPulse> alphaPulseTimer;
  std::unique_ptr<motion::TTimerPulse> deltaPulseTimer;
};

}  // namespace zelt
