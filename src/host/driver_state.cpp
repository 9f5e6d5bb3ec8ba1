#include "host/driver_state.h"

namespace zelt {

DriverState::DriverState(const PlatformSeams& seams)
    : clock(seams.clock),
      mainThread(seams.mainThread),
      ui(seams.ui),
      documentsFolder(seams.documentsFolder),
      settingsStore(seams.settingsStore),
      observer(seams.observer),
      readVersion(seams.readVersion),
      log(seams.clock, seams.mainThread, seams.documentsFolder) {}

}  // namespace zelt
