// Unload of the native shared object.
#include <cstdlib>

#include "platform/library_unload.h"

namespace zelt::platform {

void ReleaseAtUnload(void (*release)()) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Inside a shared object, atexit handlers run at dlclose or at exit, whichever comes first,
  // in reverse order with the function-local statics constructed before them.
  std::atexit(release);
}

}  // namespace zelt::platform
