#include "host/driver_state.h"

#include "motion/pulse_timer.h"
#include "timing/window_timer.h"

namespace zelt {

DriverState::DriverState(const PlatformSeams& seams)
    : clock(seams.clock),
      mainThread(seams.mainThread),
      ui(seams.ui),
      documentsFolder(seams.documentsFolder),
      settingsStore(seams.settingsStore),
      serialPorts(seams.serialPorts),
      hiResBackend(seams.hiResBackend),
      windowTimers(seams.windowTimers),
      observer(seams.observer),
      readVersion(seams.readVersion),
      log(seams.clock, seams.mainThread, seams.documentsFolder) {}

// Here, where the timer classes are complete.
DriverState::~DriverState() = default;

}  // namespace zelt
