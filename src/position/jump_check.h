// The periodic update's guard against a counter reading that jumped: a difference of more than
// a tenth of a turn on either axis since the previous accepted reading is rejected. Six
// consecutive rejections are tolerated; the seventh is fatal. Pure function, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelt::position {

enum class JumpVerdict {
  Accepted,   // store the reading; the count went back to 0
  Tolerated,  // drop the reading, keep the previous counters; the count went up by one
  Fatal,      // stop the timers, log and raise `errorText`; the count is left as it was
};

struct JumpCheck {
  JumpVerdict verdict = JumpVerdict::Accepted;
  // For place "RetrieveDataAlphaDelta_Internal": "Difference previous -> dA , dD", then
  // "différence OK" or "différence trop forte (<count>) !".
  std::vector<std::string> logLines;
  std::string errorText;  // Fatal only: the critical reading error
};

// `jumpCount`: consecutive rejected readings so far (process-wide, never reset by a start-up),
// updated here. Counters in microsteps, resolutions in microsteps per turn. The differences
// are taken in 64 bits, so counters far apart are a jump, never an overflow. A difference of
// exactly a tenth of a turn is accepted.
JumpCheck CheckCounterJump(uint16_t& jumpCount, int32_t prevRawAlpha, int32_t rawAlpha,
                           int32_t prevRawDelta, int32_t rawDelta, int32_t resolAlpha,
                           int32_t resolDelta);

}  // namespace zelt::position
