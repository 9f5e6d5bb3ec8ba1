#include <gtest/gtest.h>

#include <cstdint>

#include "sim/line_pacer.h"

namespace zelt::sim {
namespace {

// `from` plus n byte times of 10 bits at 19200 baud (3125/6 µs each), rounded up.
int64_t After(int64_t fromUs, int64_t n) {
  return fromUs + (n * 3125 + 5) / 6;
}

TEST(SimLinePacer, OneByteTimeEachAndOneByteAtATime) {
  EXPECT_NEAR(kByteTimeUs, 520.833, 0.001);
  LinePacer line;
  // Nine bytes handed over together (a framed order written at once) arrive one by one.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(line.Pass(1000), After(1000, n)) << n;
  // A byte handed over while the line is still busy waits for it; one after an idle gap does not.
  EXPECT_EQ(line.Pass(After(1000, 9) - 100), After(1000, 10));
  EXPECT_EQ(line.Pass(50000), After(50000, 1));
  // A long run does not drift: 19200 bytes back to back take exactly 10 seconds.
  LinePacer busy;
  int64_t last = 0;
  for (int n = 0; n < 19200; ++n) last = busy.Pass(0);
  EXPECT_EQ(last, 10000000);
}

}  // namespace
}  // namespace zelt::sim
