#include "host/exports/library_instance.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "common/error.h"
#include "host/driver_state.h"
#include "platform/library_unload.h"
#include "platform/settings_store.h"

namespace zelt::host {
namespace {

std::mutex gBuildLock;
// A plain pointer on purpose: released by the unload only (platform/library_unload.h), never
// by the runtime's exit-time destructors of this file.
std::atomic<DriverState*> gDriver{nullptr};

void ReleaseDriver() {
  DriverState* state = gDriver.exchange(nullptr);
  if (state == nullptr) return;
  // Freed with a connection open (the host did not close it): the pulse timers' threads cannot
  // end while the unload holds the system's loader lock, so they are let go, not waited for.
  if (state->connection.IsOpen()) state->pulses.AbandonTimers();
  delete state;
}

}  // namespace

DriverState& Driver() {
  if (DriverState* state = gDriver.load()) return *state;
  std::lock_guard<std::mutex> guard(gBuildLock);
  if (DriverState* state = gDriver.load()) return *state;
  try {
    // The seams first: the release registered after them runs before they are destroyed.
    const PlatformSeams seams = SystemSeams(platform::UserSettingsStore());
    gDriver.store(new DriverState(seams));
    platform::ReleaseAtUnload(&ReleaseDriver);
  } catch (...) {
    Raise("Erreur Fatale : Librairie ZELT32 non initialisée ! " +
          MessageOf(std::current_exception()));
  }
  return *gDriver.load();
}

}  // namespace zelt::host
