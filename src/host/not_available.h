// The body of the exports whose operation this version of the library does not provide yet:
// they claim no success, they report this message to the host and return their failure value.
#pragma once

namespace zelt::host {

inline constexpr const char* kNotAvailableText =
    "Fonction non disponible dans cette version de ZELT32 !";

// Raises DriverError(kNotAvailableText). Declared bool so that HostBool/HostCall accept it as a
// body directly.
[[noreturn]] bool NotAvailable();

}  // namespace zelt::host
