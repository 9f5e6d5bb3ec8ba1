#include "position/jump_check.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelt::position {
namespace {

constexpr int32_t kResolution = 4608000;  // a tenth of a turn is 460800 microsteps
constexpr int32_t kJump = kResolution / 5;
constexpr JumpTravel kTravel = {1000, 1000};

JumpCheck Check(JumpState& state, int32_t rawAlpha, int32_t rawDelta = 0) {
  return CheckCounterJump(state, 0, rawAlpha, 0, rawDelta, kResolution, kResolution, kTravel);
}

// Readings that jump and do not confirm each other: garbled counters.
TEST(JumpCheck, SixUnconfirmedJumpsToleratedTheSeventhIsFatal) {
  JumpState state;
  for (int i = 0; i < 6; ++i) {
    const JumpCheck check = Check(state, kJump + i * 5000);
    EXPECT_EQ(check.verdict, JumpVerdict::Tolerated) << i;
    EXPECT_EQ(check.logLines.back(), "différence trop forte (" + std::to_string(i) + ") !");
    EXPECT_EQ(state.count, i + 1);
  }
  const JumpCheck fatal =
      CheckCounterJump(state, 5, -kJump, -7, 9, kResolution, kResolution, kTravel);
  EXPECT_EQ(fatal.verdict, JumpVerdict::Fatal);
  EXPECT_EQ(fatal.logLines.back(), "différence trop forte (6) !");
  EXPECT_EQ(fatal.errorText,
            "Erreur critique de lecture des codeurs ZELT32, la différence entre 5 lectures "
            "consécutives est trop importante :  RAi=5,RAf=-921600 <-> DECi=-7,DECf=9");
  EXPECT_EQ(state.count, 6);
  EXPECT_EQ(Check(state, kJump).verdict, JumpVerdict::Fatal);  // stays fatal until accepted
}

TEST(JumpCheck, AnAcceptedReadingResetsTheCount) {
  JumpState state;
  for (int i = 0; i < 5; ++i) Check(state, kJump + i * 5000);
  const JumpCheck ok = Check(state, 100);
  EXPECT_EQ(ok.verdict, JumpVerdict::Accepted);
  EXPECT_EQ(ok.logLines.back(), "différence OK");
  EXPECT_EQ(state.count, 0);
  EXPECT_FALSE(state.pending);
  EXPECT_EQ(Check(state, kJump).verdict, JumpVerdict::Tolerated);
}

// A real move: the reading after a rejected one lands where the axes could have gone since.
TEST(JumpCheck, AJumpConfirmedByTheNextReadingIsTaken) {
  const struct {
    int32_t firstA, firstD, nextA, nextD;
    JumpVerdict verdict;
  } cases[] = {
      {kJump, 0, kJump, 0, JumpVerdict::Accepted},
      {kJump, 0, kJump + 1000, 0, JumpVerdict::Accepted},   // at the travel's edge
      {kJump, 0, kJump + 1001, 0, JumpVerdict::Tolerated},  // beyond it: another glitch
      {0, -kJump, 0, -kJump - 999, JumpVerdict::Accepted},  // Delta alike
      {kJump, -kJump, kJump, -kJump + 2000, JumpVerdict::Tolerated},
  };
  for (const auto& c : cases) {
    JumpState state;
    EXPECT_EQ(Check(state, c.firstA, c.firstD).verdict, JumpVerdict::Tolerated);
    const JumpCheck next = Check(state, c.nextA, c.nextD);
    EXPECT_EQ(next.verdict, c.verdict) << c.nextA << " " << c.nextD;
    if (c.verdict == JumpVerdict::Accepted) {
      EXPECT_EQ(next.logLines.back(), "différence confirmée, déplacement réel des axes");
      EXPECT_EQ(state.count, 0);
    }
  }
}

// A lone glitch: one wild reading, then the counters where they were.
TEST(JumpCheck, ALoneGlitchIsRejectedAndTheNextReadingAccepted) {
  JumpState state;
  EXPECT_EQ(Check(state, kJump).verdict, JumpVerdict::Tolerated);
  EXPECT_EQ(Check(state, 10).verdict, JumpVerdict::Accepted);
  // The glitch is forgotten: the same wild value later is a new rejection, not a confirmation.
  EXPECT_EQ(Check(state, kJump).verdict, JumpVerdict::Tolerated);
}

TEST(JumpCheck, TenthOfATurnLimitOnEitherAxis) {
  const struct {
    int32_t prevA, rawA, prevD, rawD;
    int32_t resolA, resolD;
    JumpVerdict verdict;
  } cases[] = {
      {0, 460800, 0, 0, kResolution, kResolution, JumpVerdict::Accepted},   // exactly a tenth
      {0, -460800, 0, 0, kResolution, kResolution, JumpVerdict::Accepted},  // either sense
      {0, 460801, 0, 0, kResolution, kResolution, JumpVerdict::Tolerated},
      {0, 0, 100, 100 - 460801, kResolution, kResolution, JumpVerdict::Tolerated},  // Delta
      {0, 0, 0, 20, kResolution, 199, JumpVerdict::Tolerated},  // 19.9 per tenth: not integer
      {0, 0, 0, 19, kResolution, 199, JumpVerdict::Accepted},
      // Counters at both ends of the 32-bit range: a jump, never an overflow.
      {INT32_MIN, INT32_MAX, 0, 0, kResolution, kResolution, JumpVerdict::Tolerated},
  };
  for (const auto& c : cases) {
    JumpState state;
    const JumpCheck check =
        CheckCounterJump(state, c.prevA, c.rawA, c.prevD, c.rawD, c.resolA, c.resolD);
    EXPECT_EQ(check.verdict, c.verdict) << c.rawA << " " << c.rawD;
  }
  JumpState state;
  EXPECT_EQ(CheckCounterJump(state, INT32_MIN, INT32_MAX, 0, -3, kResolution, kResolution)
                .logLines.front(),
            "Difference previous -> 4294967295.0 , -3.0");
}

TEST(JumpCheck, TravelGrowsWithTimeAndRate) {
  EXPECT_DOUBLE_EQ(MaxTravel(50000, 2), 50000 * 2 * 1.1 + 16);
  EXPECT_DOUBLE_EQ(MaxTravel(-100, 1), 100 * 1.1 + 16);
  EXPECT_DOUBLE_EQ(MaxTravel(50000, -3), 16);  // a clock set back gives no travel
}

}  // namespace
}  // namespace zelt::position
