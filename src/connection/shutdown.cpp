// The connection's close, and the stop and release of its timers.
#include <limits>

#include "common/error.h"
#include "common/format.h"
#include "config/ini_file.h"
#include "config/settings_file.h"
#include "config/settings_table.h"
#include "connection/connection.h"
#include "console/console.h"
#include "diag/console_state.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "motion/pulse_guiding.h"
#include "motion/pulse_timer.h"
#include "platform/settings_store.h"
#include "pointing/park_state.h"
#include "pointing/slew_state.h"
#include "position/position_tracker.h"
#include "position/sidereal.h"
#include "timing/connection_timer.h"

namespace zelt::connection {
namespace {

using config::Setting;

constexpr const char* kPlace = "CloseCodeurs";

}  // namespace

void Connection::StopTimers() {
  // Each one by itself: a timer that fails to stop does not keep the others running.
  const auto quietly = [](auto&& stop) {
    try {
      stop();
    } catch (...) {
    }
  };
  quietly([&] {
    if (motion::PulseTimer* t = parts_.pulses.AlphaTimer()) t->SetEnabled(false);
  });
  quietly([&] {
    if (motion::PulseTimer* t = parts_.pulses.DeltaTimer()) t->SetEnabled(false);
  });
  // Not the console's refresh: after a line failure the console must go on showing the state
  // (the close frees it with the others).
  quietly([&] { parts_.backlashTimer.Disable(); });
  quietly([&] { parts_.park.timer().Disable(); });
  // A park cannot go on without its timer: it ends rather than stay "parking" for ever (the
  // error that stopped the timers reaches the host through the call that met it).
  if (parts_.park.Parking()) {
    parts_.park.ResetParking();
    parts_.settings.backlash.Backlash_Activated = parts_.park.KeptBacklash();
    parts_.log.LogLine("TTimerPark", "Park: ended, the line failed");
  }
  quietly([&] { parts_.slew.delayTimer().Disable(); });
}

void Connection::FreeTimers() {
  // The pulse timers' workers read the window timers: they go first.
  parts_.pulses.FreeTimers();
  parts_.consoleTimer.Free();
  parts_.backlashTimer.Free();
  parts_.park.timer().Free();
  parts_.slew.delayTimer().Free();
}

void Connection::Close() {
  StopTimers();
  FreeTimers();
  parts_.console.Free();
  parts_.link.Close();
}

void Connection::StorePosition() {
  const position::PositionRecord record = parts_.position.Position();
  {
    const auto store = parts_.settingsStore.Open();
    parts_.log.LogLine(
        kPlace, "Close codeur " + ShortestText(record.Alpha) + " " + ShortestText(record.Delta));
    config::WriteStored(*store, Setting::LastAlpha, record.Alpha);
    config::WriteStored(*store, Setting::LastDelta, record.Delta);
    // A mount whose tracking is stopped keeps its hour angle, not its right ascension: the next
    // start-up takes it when the controller reports the mount parked away from the park. Kept
    // only when the controller said its tracking was stopped at the last reading; otherwise
    // unknown, so that a mount left tracking and stopped later by another program is not
    // placed on an hour angle it has left.
    const bool trackingStopped = parts_.consoleValues.values.With(
        [](const diag::InfosConsoleVar& v) { return v.parkedByte == 1; });
    config::WriteStored(*store, Setting::LastAH,
                        trackingStopped
                            ? static_cast<double>(position::HourAngle(
                                  parts_.clock, parts_.settings.Longitude, record.Alpha))
                            : std::numeric_limits<double>::quiet_NaN());
    config::WriteStored(*store, Setting::TelescopeZenithOuest, parts_.position.TubeWest());
  }
  if (!parts_.documentsFolder.empty()) {
    config::IniFile file(config::SettingsFilePath(parts_.documentsFolder));
    for (const auto& [key, angle] : {std::pair{Setting::LastDelta, record.Delta},
                                     std::pair{Setting::LastAlpha, record.Alpha}}) {
      const config::SettingRow& row = config::Row(key);
      file.WriteString(row.section, row.key, ShortestText(angle));
    }
  }
}

void Connection::Shutdown() {
  Log& log = parts_.log;
  log.TraceBegin(kPlace);
  // Each step may fail by itself; the close goes as far as it can, then always frees the
  // console (a console left alive would outlive its port).
  try {
    // The host's last poll may be older than the mount's last move (a park or a GoTo it did not
    // follow, a jump not yet confirmed): the position stored is the one read now. A line
    // already found silent is not asked again.
    if (positionTracked_ && IsOpen()) {
      positionTracked_ = false;
      try {
        UpdatePosition();
      } catch (const DriverError& e) {
        log.LogLine(kPlace, std::string("Dernière lecture impossible : ") + e.what());
      }
    }
    StopTimers();
    FreeTimers();
    parts_.link.Close();

    // Without a start-up in this session the position and side are defaults, not the mount's:
    // stored, they would calibrate the next start-up of a parked mount on the wrong side.
    if (settingsRead_) {
      settingsRead_ = false;
      StorePosition();
    } else {
      log.LogLine(kPlace, "Close codeur sans initialisation : position non enregistrée");
    }
  } catch (...) {
    // The close never fails: a store or file that cannot be written loses the last position.
  }
  // Whatever failed above, nothing of the connection stays alive.
  try {
    Close();
  } catch (...) {
  }
  log.TraceEnd(kPlace);
}

}  // namespace zelt::connection
