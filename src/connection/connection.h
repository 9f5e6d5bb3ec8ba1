// The connection's life: the start-up that finds the controller, reconciles the settings with
// its memory and calibrates the position (StartUp), the periodic update that reads the
// position and does the schedule's work around it (UpdatePosition), and the close.
// The reading and the calibration themselves are the position reader's
// (position/position_reader.h); the connection stops its timers when the reader finds the line
// lost. The host's exports, the demo and the test fixtures all go through it, so that there is
// one order of things. Each sequence lives in its own file: startup.cpp, periodic_update.cpp,
// shutdown.cpp.
//
// Host thread only. The window timers (backlash take-up, delayed second axis, park) are
// created before and freed after the pulse timers, whose workers read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/settings_records.h"
#include "diag/console_state.h"
#include "link/replies.h"
#include "motion/pec_state.h"
#include "position/position_reader.h"

namespace zelt {
class Log;
}
namespace zelt::diag {
class Console;
}
namespace zelt::link {
class ControllerLink;
class ExchangeWatch;
}  // namespace zelt::link
namespace zelt::motion {
class AxisControl;
class CurrentTrackingRate;
class PulseGuiding;
}  // namespace zelt::motion
namespace zelt::platform {
class Clock;
class SettingsStoreOpener;
class Ui;
}  // namespace zelt::platform
namespace zelt::pointing {
class ParkState;
class SlewState;
}  // namespace zelt::pointing
namespace zelt::position {
class PositionTracker;
}
namespace zelt::timing {
class ConnectionTimer;
}

namespace zelt::connection {

// What the connection drives; every part outlives it.
struct ConnectionParts {
  Log& log;
  SettingsRecords& settings;                  // filled by the start-up, host thread
  motion::CurrentTrackingRate& trackingRate;  // the configured sidereal rate from each start-up
  link::ControllerLink& link;
  motion::AxisControl& axes;
  motion::PulseGuiding& pulses;
  timing::ConnectionTimer& backlashTimer;
  pointing::SlewState& slew;
  pointing::ParkState& park;
  diag::Console& console;
  position::PositionTracker& position;
  position::PositionReader& reader;   // the counters, the jump check and the calibration
  motion::GuardedPecState& pec;       // PecLock
  diag::ConsoleState& consoleValues;  // ConsoleLock, PecRequestLock
  platform::Clock& clock;
  platform::Ui& ui;
  const platform::SettingsStoreOpener& settingsStore;
  const std::string& documentsFolder;
  timing::ConnectionTimer& consoleTimer;  // the console's one-second Timer
};

// The periodic update's interval the start-up hands to the host, milliseconds.
inline constexpr int32_t kUpdateIntervalMs = 1000;

// Texts the host may receive.
inline constexpr const char* kStartupErrorPrefix = "Erreur d'initialisation de ZELT II -> ";
inline constexpr const char* kUpdateErrorPrefix = position::kUpdateErrorPrefix;
inline constexpr const char* kPortSilentText = position::kPortSilentText;
inline constexpr const char* kOutOfStepText = position::kOutOfStepText;
inline constexpr const char* kParkedUnknownText =
    "L'état parqué de la monture n'a pas pu être lu, pas de réponse de ZELT32 !";
inline constexpr const char* kCalibrationRefusedText = position::kCalibrationRefusedText;
inline constexpr const char* kCalibrateFailedText =
    "ZELT 32 initialisation -> Erreur fatale, Calibrate a échoué !";

class Connection {
 public:
  explicit Connection(const ConnectionParts& parts);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The start-up (InitCodeursDevice_DLL): settings, controller search or fixed port, firmware
  // check, port, parameter-memory reconciliation, parked state, tube side, timers and
  // calibration. `intervalMs` receives kUpdateIntervalMs once the timers are made;
  // `callerHandle` is the host's window; site in radians (north, west positive). True when
  // connected and calibrated; false (with a message shown to the user, nothing raised) when
  // no controller was found, the firmware is refused or the port does not open. Other errors
  // are raised behind kStartupErrorPrefix. A connection still open is closed first (logged).
  // `port`, when given, is the COM number to use in place of the stored Port and search.
  bool StartUp(int32_t& intervalMs, int32_t callerHandle, double latitude, double longitude,
               std::optional<uint8_t> port = std::nullopt);

  // CalibrateCodeursDevice_DLL: the reader's calibration (PositionReader::Calibrate).
  bool Calibrate(double alpha, double delta);

  // One periodic update: the reader's update (counters to sky position, pier side), with the
  // tracking state asked in its round, then the measured rates and the PEC work of an idle Alpha
  // axis. True after an update and after a tolerated jump; errors are raised behind
  // kUpdateErrorPrefix (a silent port and the seventh jump stop the timers first).
  bool UpdatePosition();

  // The close (CloseCodeursDevice_DLL): stops and frees the timers, closes the port, stores the
  // last position and the pier side when a start-up read the settings since the last close,
  // frees the console. Never raises; safe when closed.
  void Shutdown();

  // Opens COM port n without the start-up (demo, fixtures): the port, its buffers emptied, the
  // axis wait bounds, the timers and the console. False, with nothing left open, when the port
  // cannot be opened and configured. An open connection is closed first (logged).
  bool Open(int port);
  // Frees the timers and the console and closes the port, storing nothing. Safe when closed.
  void Close();
  bool IsOpen() const;

  // Disables every timer of motion that exists (the two pulse timers and the three window
  // timers of the backlash take-up, the park and the slew's second axis); the console's refresh
  // goes on.
  void StopTimers();

  // Consecutive rejected counter readings, started again by each start-up.
  uint16_t JumpCount() const { return parts_.reader.JumpCount(); }
  int32_t UpdateIntervalMs() const { return updateIntervalMs_; }

 private:
  bool OpenPort(int port);
  void CreateTimers();
  void FreeTimers();
  bool FindController(uint8_t& port);
  void ReconcileParameters(const link::ExchangeWatch& watch);
  void StorePosition();
  // The parked byte, asked twice at most; raises kParkedUnknownText when no reply came.
  bool AskParked();
  void AskTelescopeOrientation(int32_t callerHandle, double latitude);
  bool InitSteps(int32_t& intervalMs, int32_t callerHandle, double latitude, double longitude,
                 std::optional<uint8_t> fixedPort);

  // The update's order beside the counters: the tracking state, asked of an idle Alpha axis.
  struct TrackingAnswer {
    bool alphaIdle = false;
    std::optional<link::TrackingState> tracking;
  };
  TrackingAnswer AskTracking();
  // After an accepted reading: the measured rates, the tracking state's use, the PEC work and
  // the console's values.
  void ScheduleWork(const position::PositionUpdate& update, const TrackingAnswer& answer);

  ConnectionParts parts_;
  bool logProblemShown_ = false;  // the missing log folder is told once per load
  bool settingsRead_ = false;     // a start-up read the settings since the last close
  // From a start-up's calibration until a reading finds the line lost, or the close.
  bool positionTracked_ = false;
  int32_t updateIntervalMs_ = 0;
};

}  // namespace zelt::connection
