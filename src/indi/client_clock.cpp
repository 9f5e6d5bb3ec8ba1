/*
 * Judges a client's clock offset and stores it as the driver clock's shift.
 */
#include "indi/client_clock.h"

#include <cmath>

namespace zelt::indi {

ClientTime JudgeClientTime(double offsetSeconds, bool takeClientClock) {
  const double size = std::fabs(offsetSeconds);
  // With takeClientClock, any nonzero offset is taken. Otherwise 1.5 s is ignored, 120 s taken and
  // 400 s refused.
  if (takeClientClock) return size == 0 ? ClientTime::Ignored : ClientTime::Taken;
  if (size < kIgnoredClockOffsetSeconds) return ClientTime::Ignored;
  return size <= kLargestClockOffsetSeconds ? ClientTime::Taken : ClientTime::Refused;
}

double ClientClock::SetUtc(double clientUtcDays) {
  offsetDays_.store(clientUtcDays - base_.UtcNow());
  return OffsetSeconds();
}

}  // namespace zelt::indi
