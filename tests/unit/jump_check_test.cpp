#include "position/jump_check.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelt::position {
namespace {

constexpr int32_t kResolution = 4608000;  // a tenth of a turn is 460800 microsteps
constexpr int32_t kJump = kResolution / 5;

JumpCheck Check(uint16_t& count, int32_t rawAlpha, int32_t rawDelta = 0) {
  return CheckCounterJump(count, 0, rawAlpha, 0, rawDelta, kResolution, kResolution);
}

TEST(JumpCheck, SixJumpsToleratedTheSeventhIsFatal) {
  uint16_t count = 0;
  for (int i = 0; i < 6; ++i) {
    const JumpCheck check = Check(count, kJump);
    EXPECT_EQ(check.verdict, JumpVerdict::Tolerated) << i;
    EXPECT_EQ(check.logLines.back(), "différence trop forte (" + std::to_string(i) + ") !");
    EXPECT_EQ(count, i + 1);
  }
  const JumpCheck fatal = CheckCounterJump(count, 5, kJump, -7, 9, kResolution, kResolution);
  EXPECT_EQ(fatal.verdict, JumpVerdict::Fatal);
  EXPECT_EQ(fatal.logLines.back(), "différence trop forte (6) !");
  EXPECT_EQ(fatal.errorText,
            "Erreur critique de lecture des codeurs ZELT32, la différence entre 5 lectures "
            "consécutives est trop importante :  RAi=5,RAf=921600 <-> DECi=-7,DECf=9");
  EXPECT_EQ(count, 6);
  EXPECT_EQ(Check(count, kJump).verdict, JumpVerdict::Fatal);  // stays fatal until accepted
}

TEST(JumpCheck, AnAcceptedReadingResetsTheCount) {
  uint16_t count = 0;
  for (int i = 0; i < 5; ++i) Check(count, kJump);
  const JumpCheck ok = Check(count, 100);
  EXPECT_EQ(ok.verdict, JumpVerdict::Accepted);
  EXPECT_EQ(ok.logLines.back(), "différence OK");
  EXPECT_EQ(count, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Check(count, kJump).verdict, JumpVerdict::Tolerated);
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
    uint16_t count = 0;
    const JumpCheck check =
        CheckCounterJump(count, c.prevA, c.rawA, c.prevD, c.rawD, c.resolA, c.resolD);
    EXPECT_EQ(check.verdict, c.verdict) << c.rawA << " " << c.rawD;
  }
  uint16_t count = 0;
  EXPECT_EQ(CheckCounterJump(count, INT32_MIN, INT32_MAX, 0, -3, kResolution, kResolution)
                .logLines.front(),
            "Difference previous -> 4294967295.0 , -3.0");
}

}  // namespace
}  // namespace zelt::position
