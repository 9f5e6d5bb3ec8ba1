#include "host/driver_state.h"

#include "host/pointing_hooks.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/main_thread.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "pointing/flip_dialog.h"

namespace zelt {

PlatformSeams SystemSeams(const platform::SettingsStoreOpener& settingsStore) {
  return PlatformSeams{platform::SystemClock(),
                       platform::SystemMainThread(),
                       platform::SystemUi(),
                       platform::DocumentsFolder(),
                       settingsStore,
                       platform::SystemSerialPorts(),
                       platform::SystemHiResBackend(),
                       platform::SystemWindowTimers(),
                       &platform::ReadVersionString};
}

DriverState::DriverState(const PlatformSeams& seams)
    : clock(seams.clock),
      mainThread(seams.mainThread),
      ui(seams.ui),
      documentsFolder(seams.documentsFolder),
      settingsStore(seams.settingsStore),
      readVersion(seams.readVersion),
      observer_(seams.observer),
      log(seams.clock, seams.documentsFolder),
      link(seams.serialPorts, seams.clock, log),
      waiter(seams.mainThread, seams.clock, log),
      backlashTimer(seams.windowTimers),
      slew(seams.windowTimers),
      park(seams.windowTimers),
      axes(link, log, waiter, backlashTimer),
      pulses(axes, log, seams.clock, seams.mainThread, seams.hiResBackend),
      connection({log, settings, link, axes, pulses, backlashTimer, slew, park, consoleWindow}) {
  pointingHooks = std::make_unique<host::PointingHooks>(*this);
  host::PointingHooks& hooks = *pointingHooks;
  slewing = std::make_unique<pointing::SlewExecution>(pointing::SlewParts{
      settings, position, clock, log, hooks.axes, hooks.backlash, hooks.delayTimer,
      [this] { return host::RefreshPosition(*this); },
      [this](pointing::FlipColour colour) { return pointing::AskFlip(ui, colour); },
      [this](bool tubeWest) {
        this->settingsStore.Open()->WriteBool("TelescopeZenithOuest", tubeWest);
      },
      [this] { return park.Parking(); }});
  parking = std::make_unique<pointing::ParkExecution>(
      pointing::ParkParts{settings, clock, log, hooks.axes, hooks.backlash, *slewing, park,
                          hooks.parkTimer, hooks.store});
  // A tick that raises is logged and the timer goes on.
  slew.delayTimer().SetHandler([this](timing::WindowTimer&) {
    log.Guard("TTimerRetardateur.TimerEvent", [this] { slewing->DelayTick(); });
  });
  park.timer().SetHandler([this](timing::WindowTimer&) {
    log.Guard(pointing::kParkTickPlace, [this] { parking->Tick(); });
  });

  // A stop made on the host's thread first disables the timers that would start a move later.
  axes.AddHostStopAction([this] { backlashTimer.Disable(); });
  axes.AddHostStopAction([this] { slewing->DropDelayed(); });
}

DriverState::~DriverState() = default;

}  // namespace zelt
