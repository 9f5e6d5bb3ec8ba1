#include "sim/line_pacer.h"

#include <algorithm>

namespace zelt::sim {

int64_t LinePacer::Pass(int64_t readyUs) {
  freeTicks_ = std::max(readyUs * kTicksPerUs, freeTicks_) + kByteTicks;
  // Rounded up: a byte is never handed on before it has wholly arrived.
  return freeTicks_ / kTicksPerUs + (freeTicks_ % kTicksPerUs > 0 ? 1 : 0);
}

}  // namespace zelt::sim
