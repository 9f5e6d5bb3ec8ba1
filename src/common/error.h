// The driver's one error type. Its message is the system's own text (UTF-8), shown to the
// user or logged as it stands. Lower layers log it behind "Exception dans <place> : " and
// raise it again (see diag/log.h, Log::Rethrow); the exports turn it into what the host
// expects (see host/host_boundary.h).
#pragma once

#include <stdexcept>
#include <string>

namespace zelt {

class DriverError : public std::runtime_error {
 public:
  explicit DriverError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] void Raise(const std::string& message);

// The error of a rounding or conversion whose result does not fit its target.
inline constexpr const char* kRangeErrorText = "Range check error";
[[noreturn]] void RaiseRangeError();

// The message of any exception; "Erreur inconnue" for one that is not a std::exception.
std::string MessageOf(const std::exception_ptr& error);

}  // namespace zelt
