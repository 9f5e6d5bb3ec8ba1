// Load and unload of the DLL. Nothing is built under the loader lock: the driver state is built
// by the first export call.
#include <windows.h>

#include "platform/library_unload.h"
#include "platform/win32/callback_guard.h"

namespace {
void (*gRelease)() = nullptr;
}

namespace zelt::platform {

void ReleaseAtUnload(void (*release)()) {
  if (gRelease == nullptr) gRelease = release;
}

}  // namespace zelt::platform

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) noexcept {
  // At process exit (reserved set) the other threads are gone, possibly inside one of our
  // locks: the system reclaims everything, nothing is released here.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr && gRelease != nullptr)
    zelt::platform::Guarded([] { gRelease(); });
  return TRUE;
}
