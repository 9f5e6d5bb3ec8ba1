// The driver's one state object: it assembles the subsystems, each of which owns its state
// behind its own locks, in the load order, and releases them in reverse. One process-wide
// instance, built on the first export call (host/exports/library_instance); tests build their
// own around fake platform seams.
//
// Load order (a LoadMark closes each unit and reports it to the optional LoadObserver):
//   1. host texts, settings, position and pier side (PositionLock, SideLock), the current
//      tracking rate, PEC state (PecLock)
//   2. the log (file name, counter scale, folder)
//   3. the controller link (PortLock)
//   4. the console's values and PEC requests (ConsoleLock, PecRequestLock)
//   5. the wait, the timers' places, the axes (MoveStateLock), pulse guiding, the position
//      reader, the connection
#pragma once

#include <array>
#include <memory>
#include <string>

#include "config/settings_records.h"
#include "connection/connection.h"
#include "console/console.h"
#include "console/console_control.h"
#include "diag/console_state.h"
#include "diag/log.h"
#include "host/load_observer.h"
#include "host/version_field.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"
#include "motion/backlash.h"
#include "motion/current_tracking_rate.h"
#include "motion/pec_state.h"
#include "motion/pulse_guiding.h"
#include "motion/rate_control.h"
#include "platform/hires_backend.h"
#include "platform/serial_port.h"
#include "platform/version.h"
#include "platform/window_timers.h"
#include "pointing/park_execution.h"
#include "pointing/park_state.h"
#include "pointing/slew_execution.h"
#include "pointing/slew_state.h"
#include "position/position_reader.h"
#include "position/position_tracker.h"
#include "timing/connection_timer.h"
#include "timing/wait.h"

namespace zelt::platform {
class Clock;
class MainThread;
class SettingsStoreOpener;
class Ui;
}  // namespace zelt::platform

namespace zelt {

namespace host {
struct PointingHooks;
}

// Six library-owned texts of 1024 UTF-16 characters (zero-terminated) handed to the host.
struct HostTexts {
  static constexpr size_t kLength = 1024;
  using Buffer = std::array<char16_t, kLength>;
  Buffer pluginName{}, authors{}, description{}, version{}, releaseDate{};
  Buffer versionText{};  // the text returned by GetDLLVer
};

// What the driver reaches of the system. Every seam is named: nothing defaults to the real
// system, so a fixture that forgets one does not compile.
struct PlatformSeams {
  platform::Clock& clock;
  platform::MainThread& mainThread;
  platform::Ui& ui;
  std::string documentsFolder;
  // Where the settings store is opened: platform::UserSettingsStore() in the library, a
  // config::MemorySettings in tests.
  const platform::SettingsStoreOpener& settingsStore;
  platform::SerialPorts& serialPorts;
  platform::HiResBackend& hiResBackend;
  platform::WindowTimers& windowTimers;
  // The version resource's strings (ReturnDLLinfos, GetDLLVer).
  VersionStringReader readVersion;
  // Optional: sees each unit built and released (tests).
  LoadObserver* observer = nullptr;
};

// The system's own seams (the library, the demo).
PlatformSeams SystemSeams(const platform::SettingsStoreOpener& settingsStore);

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
  const VersionStringReader readVersion;

 private:
  LoadObserver* const observer_;

 public:
  // 1. settings-and-state unit
  std::unique_ptr<HostTexts> texts = std::make_unique<HostTexts>();
  // Settings read at connection start-up and by the configuration entry. Host thread.
  SettingsRecords settings;
  position::PositionTracker position;
  // Set from the settings at each start-up, then by the rate orders.
  motion::CurrentTrackingRate trackingRate;
  motion::GuardedPecState pec;
  LoadMark settingsAndStateLoaded{observer_, LoadUnit::SettingsAndState};

  // 2. log unit
  Log log;
  LoadMark logLoaded{observer_, LoadUnit::Log};

  // 3. port unit
  link::ControllerLink link;
  LoadMark portLoaded{observer_, LoadUnit::Port};

  // 4. console unit
  diag::ConsoleState console;
  diag::Console consoleWindow;  // exists while a connection is open
  LoadMark consoleLoaded{observer_, LoadUnit::Console};

  // 5. motion unit
  timing::Waiter waiter;
  timing::ConnectionTimer backlashTimer;  // TTimerBacklash
  timing::ConnectionTimer consoleTimer;   // the console's one-second Timer
  pointing::SlewState slew;
  pointing::ParkState park;
  motion::AxisControl axes;
  motion::Backlash backlash;  // the take-up of TTimerBacklash
  motion::RateControl rates;
  motion::ConsoleControl consoleControl;
  motion::PulseGuiding pulses;
  // The counters read into the position and calibrated; the connection, the slews and the park
  // read through it.
  position::PositionReader positionReader;
  connection::Connection connection;
  // The slews and the park, and what they reach of the driver (host/pointing_hooks.h).
  std::unique_ptr<host::PointingHooks> pointingHooks;
  std::unique_ptr<pointing::SlewExecution> slewing;
  std::unique_ptr<pointing::ParkExecution> parking;
  LoadMark motionLoaded{observer_, LoadUnit::Motion};
};

}  // namespace zelt
