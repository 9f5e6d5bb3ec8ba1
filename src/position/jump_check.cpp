#include "position/jump_check.h"

#include <cstdlib>

#include "common/format.h"

namespace zelt::position {
namespace {

constexpr uint16_t kToleratedJumps = 6;

bool TooFar(int64_t difference, int32_t resolution) {
  return static_cast<double>(std::llabs(difference)) > static_cast<double>(resolution) / 10.0;
}

}  // namespace

JumpCheck CheckCounterJump(uint16_t& jumpCount, int32_t prevRawAlpha, int32_t rawAlpha,
                           int32_t prevRawDelta, int32_t rawDelta, int32_t resolAlpha,
                           int32_t resolDelta) {
  JumpCheck check;
  const int64_t dA = static_cast<int64_t>(rawAlpha) - prevRawAlpha;
  const int64_t dD = static_cast<int64_t>(rawDelta) - prevRawDelta;
  check.logLines.push_back(Format("Difference previous -> %1.1f , %1.1f", static_cast<double>(dA),
                                  static_cast<double>(dD)));
  if (!TooFar(dA, resolAlpha) && !TooFar(dD, resolDelta)) {
    jumpCount = 0;
    check.logLines.push_back("différence OK");
    return check;
  }
  check.logLines.push_back(Format("différence trop forte (%d) !", jumpCount));
  if (jumpCount >= kToleratedJumps) {
    check.verdict = JumpVerdict::Fatal;
    check.errorText = Format(
        "Erreur critique de lecture des codeurs ZELT32, la différence entre 5 lectures "
        "consécutives est trop importante :  RAi=%d,RAf=%d <-> DECi=%d,DECf=%d",
        prevRawAlpha, rawAlpha, prevRawDelta, rawDelta);
    return check;
  }
  ++jumpCount;
  check.verdict = JumpVerdict::Tolerated;
  return check;
}

}  // namespace zelt::position
