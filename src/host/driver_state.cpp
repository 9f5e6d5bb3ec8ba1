#include "host/driver_state.h"

#include "config/settings_table.h"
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
      consoleTimer(seams.windowTimers),
      slew(seams.windowTimers),
      park(seams.windowTimers),
      axes(link, log, waiter, backlashTimer),
      backlash(axes, log, backlashTimer, settings.backlash),
      rates({axes, link, settings, trackingRate, pec, console, position}),
      consoleControl({consoleWindow, console, settings, trackingRate, axes, link, consoleTimer,
                      seams.ui, log}),
      pulses(axes, link.exchange(), log, seams.clock, seams.mainThread, seams.hiResBackend),
      positionReader({log, settings, link, position, seams.clock, seams.settingsStore,
                      [this] { return axes.AxisBusy(link::kAlphaAxis); },
                      [this] { return trackingRate.Get(); }}),
      connection({log, settings, trackingRate, link, axes, pulses, backlashTimer, slew, park,
                  consoleWindow, position, positionReader, pec, console, seams.clock, seams.ui,
                  seams.settingsStore, documentsFolder, consoleTimer}) {
  backlashTimer.SetHandler([this](timing::WindowTimer&) {
    // The take-up waits until a slew's delayed second axis has started.
    if (slewing && slewing->Pending()) return;
    backlash.Tick();
  });
  consoleTimer.SetHandler([this](timing::WindowTimer&) { consoleControl.Refresh(); });
  rates.SetPecListener([this] { consoleControl.PecChanged(); });
  // A stop made on the host's thread first disables the timers that would start a move later
  // and drops the pending backlash take-up; one made on a pulse timer's worker may not touch
  // window timers and leaves the take-up's cancel to the backlash timer's next tick.
  axes.AddHostStopAction([this] { backlash.Cancel(); });
  axes.AddHostStopAction([this] { slew.delayTimer().Disable(); });
  axes.AddWorkerStopAction([this] { backlash.RequestCancel(); });
  pointingHooks = std::make_unique<host::PointingHooks>(*this);
  host::PointingHooks& hooks = *pointingHooks;
  slewing = std::make_unique<pointing::SlewExecution>(pointing::SlewParts{
      settings, position, positionReader, clock, log, hooks.axes, hooks.backlash, hooks.delayTimer,
      [this](pointing::FlipColour colour) { return pointing::AskFlip(ui, colour); },
      [this](bool tubeWest) {
        config::WriteStored(*this->settingsStore.Open(), config::Setting::TelescopeZenithOuest,
                            tubeWest);
      },
      [this] { return park.Parking(); }});
  parking = std::make_unique<pointing::ParkExecution>(
      pointing::ParkParts{settings, clock, log, hooks.axes, hooks.backlash, *slewing, park,
                          hooks.parkTimer, hooks.store, positionReader});
  // The ticks keep their own errors for the host's next poll of the slew or the park; what
  // escapes them is logged.
  slew.delayTimer().SetHandler([this](timing::WindowTimer&) {
    log.Guard(pointing::kDelayTimerPlace, [this] { slewing->DelayTick(); });
  });
  park.timer().SetHandler([this](timing::WindowTimer&) {
    log.Guard(pointing::kParkTickPlace, [this] { parking->Tick(); });
  });

  axes.AddHostStopAction([this] { slewing->DropDelayed(); });
  axes.AddHostStopAction([this] { parking->Stop(); });
}

DriverState::~DriverState() = default;

}  // namespace zelt
