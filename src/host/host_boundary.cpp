/*
 * Out-of-line steps of HostCall: clearing the thread's last error, keeping the caught exception's
 * message, and signalling it to the host.
 */
#include "host/host_boundary.h"

#include <exception>
#include <string>

#include "common/error.h"
#include "host/host_error.h"
#include "platform/host_error.h"

namespace zelt::host::detail {

void BeginHostCall() noexcept {
  ClearLastHostError();
}

void KeepCurrentError() noexcept {
  try {
    SetLastHostError(MessageOf(std::current_exception()));
  } catch (...) {
    // Used when building the message itself raises.
    SetLastHostError("Erreur inconnue");
  }
}

void SignalKeptError() {
  platform::SignalHostError(LastHostErrorUtf16());
}

}  // namespace zelt::host::detail
