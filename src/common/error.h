// The driver's one error type. Its message is the system's own text (UTF-8), shown to the
// user or logged as it stands. Lower layers log it behind "Exception dans <place> : " and
// raise it again (see diag/log.h, Log::Rethrow); the exports turn it into what the host
// expects (see host/host_boundary.h).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace zelt {

class DriverError : public std::runtime_error {
 public:
  explicit DriverError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] void Raise(const std::string& message);

// The error of a rounding or conversion whose result does not fit its target.
inline constexpr const char* kRangeErrorText = "Range check error";
[[noreturn]] void RaiseRangeError();

// Runs `step` and keeps an exception leaving it in `first`, unless an earlier one is there: for
// a sequence that must go on after a failed step (the stops of both axes) and raise its first
// failure at the end. True when the step ended normally.
template <typename Step>
bool KeepFirstFailure(std::exception_ptr& first, Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (...) {
    if (!first) first = std::current_exception();
    return false;
  }
}

// The message of any exception; "Erreur inconnue" for one that is not a std::exception.
std::string MessageOf(const std::exception_ptr& error);

}  // namespace zelt
