// The periodic update's guard against a counter reading that jumped: a difference of more than
// a tenth of a turn on either axis since the previous accepted reading is rejected, unless the
// reading before was rejected too and this one confirms it (the same counters, within what the
// axes can travel between the two polls): then the axes really moved (a slow poll during a fast
// slew, the hand pad, another program) and the reading is taken. Six consecutive rejections are
// tolerated; the seventh is fatal. Pure function, any thread.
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

// The rejections so far, kept by the connection and started again at each start-up.
struct JumpState {
  uint16_t count = 0;    // consecutive rejected readings
  bool pending = false;  // the last reading was rejected: its counters follow
  int32_t rawAlpha = 0;
  int32_t rawDelta = 0;
};

// Microsteps each axis can travel between the rejected reading and this one.
struct JumpTravel {
  double alpha = 0;
  double delta = 0;
};

struct JumpCheck {
  JumpVerdict verdict = JumpVerdict::Accepted;
  // For place "RetrieveDataAlphaDelta_Internal": "Difference previous -> dA , dD", then
  // "différence OK", "différence confirmée, déplacement réel des axes" or "différence trop forte
  // (<count>) !".
  std::vector<std::string> logLines;
  std::string errorText;  // Fatal only: the critical reading error
};

// Counters in microsteps, resolutions in microsteps per turn; `state` is updated here. The
// differences are taken in 64 bits, so counters far apart are a jump, never an overflow. A
// difference of exactly a tenth of a turn is accepted.
JumpCheck CheckCounterJump(JumpState& state, int32_t prevRawAlpha, int32_t rawAlpha,
                           int32_t prevRawDelta, int32_t rawDelta, int32_t resolAlpha,
                           int32_t resolDelta, const JumpTravel& travel = {});

// The microsteps an axis running at most `fastestRate` microsteps/s can travel in `seconds`,
// with a margin for the ramps and the clock's resolution.
double MaxTravel(double fastestRate, double seconds);

}  // namespace zelt::position
