#include "indi/client_clock.h"

namespace zelt::indi {

double ClientClock::SetUtc(double clientUtcDays) {
  offsetDays_.store(clientUtcDays - base_.UtcNow());
  return OffsetSeconds();
}

}  // namespace zelt::indi
