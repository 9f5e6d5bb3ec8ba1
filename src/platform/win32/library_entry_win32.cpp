// Load and unload of the DLL.
#include <windows.h>

#include "host/exports/library_instance.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return zelt::host::LoadDriver() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved set) the other threads are gone, possibly inside one of our
      // locks: the system reclaims everything, nothing is released here.
      if (reserved == nullptr) zelt::host::UnloadDriver();
      return TRUE;
    default:
      return TRUE;
  }
}
