/*
 * Raises the not-available message for the exports this version lacks.
 */
#include "host/not_available.h"

#include "common/error.h"

namespace zelt::host {

bool NotAvailable() {
  Raise(kNotAvailableText);
}

}  // namespace zelt::host
