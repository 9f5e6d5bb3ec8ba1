#include "host/exports/library_instance.h"

#include "common/error.h"
#include "host/driver_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/main_thread.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace zelt::host {
namespace {

// The one process-wide instance. A plain pointer on purpose: it is released by the unload
// notification only, never by the runtime's exit-time destructors (at process exit the other
// threads are gone and their locks may be left held).
DriverState* gDriver = nullptr;

}  // namespace

bool LoadDriver() noexcept {
  try {
    PlatformSeams seams{platform::SystemClock(), platform::SystemMainThread(), platform::SystemUi(),
                        platform::DocumentsFolder(), platform::UserSettingsStore()};
    gDriver = new DriverState(seams);
    return true;
  } catch (...) {
    gDriver = nullptr;
    return false;
  }
}

void UnloadDriver() noexcept {
  delete gDriver;
  gDriver = nullptr;
}

DriverState& Driver() {
  if (gDriver == nullptr) Raise("Erreur Fatale : Librairie ZELT32 non initialisée !");
  return *gDriver;
}

}  // namespace zelt::host
