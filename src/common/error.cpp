/*
 * Raises DriverError with a given text or the range-error text, and recovers the text of any
 * stored exception.
 */
#include "common/error.h"

namespace zelt {

void Raise(const std::string& message) {
  throw DriverError(message);
}

void RaiseRangeError() {
  throw DriverError(kRangeErrorText);
}

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Erreur inconnue";
  }
}

}  // namespace zelt
