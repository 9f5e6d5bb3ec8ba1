#include "host/driver_state.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/main_thread.h"
#include "platform/ui.h"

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
      connection({log, settings, link, axes, pulses, backlashTimer, slew, park, consoleWindow,
                  position, pec, console, seams.clock, seams.ui, seams.settingsStore,
                  documentsFolder}) {
  // A stop made on the host's thread first disables the timers that would start a move later.
  axes.AddHostStopAction([this] { backlashTimer.Disable(); });
  axes.AddHostStopAction([this] { slew.delayTimer().Disable(); });
}

DriverState::~DriverState() = default;

}  // namespace zelt
