// The two functions only the native library exports, for the Linux harness: the thread's last
// host error (a Windows host receives it as a structured exception instead) and the message
// pump a Windows host's own message loop provides.
#include "host/exports/exports.h"
#include "host/host_error.h"
#include "platform/main_thread.h"

extern "C" {

const char* Zelt32_LastError() {
  return zelt::host::LastHostErrorUtf8();
}

void Zelt32_PumpMessages() {
  try {
    zelt::platform::SystemMainThread().PumpMessages();
  } catch (...) {
    // A window-timer handler's error stays inside, as on Windows.
  }
}

}  // extern "C"
