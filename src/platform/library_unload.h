// When the library is unloaded: the one release the driver asks for, run at the right moment of
// each platform.
//   Windows: from the DLL's detach notification when the library is freed; not at process exit,
//            when the other threads are gone, possibly inside one of the driver's locks (the
//            system reclaims everything).
//   Linux:   with the library's other exit-time releases, in reverse order of registration, at
//            dlclose or at process exit; registered after the seams the driver uses were
//            built, it runs before they are destroyed.
#pragma once

namespace zelt::platform {

// Registers `release` (at most once per load; later calls are ignored). Call after the seams
// the release relies on exist.
void ReleaseAtUnload(void (*release)());

}  // namespace zelt::platform
