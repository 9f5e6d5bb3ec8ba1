/*
 * Tests Waiter against a fake clock, a fake main thread and a log in a temporary folder. WaitWhile
 * polls a condition, pumping messages and sleeping between rounds, writes to the log when it is
 * enabled, and ends Done, TimedOut or Cancelled.
 */
#include "timing/wait.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "diag/log.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/log_texts.h"
#include "support/temp_folder.h"

namespace zelt::timing {
namespace {

// Members are built in declaration order, so the folder exists before the log uses its path, and
// the waiter comes last because it uses the other three.
class WaitTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
  test::FakeClock clock;
  test::FakeMainThread mainThread;
  Log log{clock, folder.path()};
  Waiter waiter{mainThread, clock, log};
};

TEST_F(WaitTest, WaitsPumpingAndSleepingUntilTheConditionEnds) {
  log.SetEnabled(true);
  int rounds = 3;
  const int64_t sleptBefore = clock.SleptMilliseconds();
  EXPECT_EQ(waiter.WaitWhile("MoveTelescope", [&] { return rounds-- > 0; }), WaitEnd::Done);
  // Three true rounds of 20 ms each give 60 ms.
  EXPECT_EQ(clock.SleptMilliseconds() - sleptBefore, 60);
  EXPECT_EQ(mainThread.pumps, 3);
  const auto texts = test::LogTexts(log);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Waiting >>> [MoveTelescope]");
}

TEST_F(WaitTest, AConditionThatDoesNotHoldCostsNothing) {
  EXPECT_EQ(waiter.WaitWhile("Place", [] { return false; }), WaitEnd::Done);
  EXPECT_EQ(mainThread.pumps, 0);
}

TEST_F(WaitTest, OffLogWritesNothingButStillWaitsAndPumps) {
  const int64_t before = clock.SleptMilliseconds();
  waiter.Step("Place");
  EXPECT_EQ(clock.SleptMilliseconds() - before, 20);
  EXPECT_EQ(mainThread.pumps, 1);
  // The log is off unless SetEnabled(true) is called, so no file is created.
  EXPECT_FALSE(std::filesystem::exists(log.FilePath()));
}

TEST_F(WaitTest, OffTheHostsThreadNothingIsPumped) {
  // Built with false: the waiter on this thread sleeps through its rounds but pumps nothing.
  test::FakeMainThread worker(false);
  Waiter other(worker, clock, log);
  int rounds = 2;
  other.WaitWhile("Place", [&] { return rounds-- > 0; });
  EXPECT_EQ(worker.pumps, 0);
}

TEST_F(WaitTest, BoundEndsAWaitThatNeverEnds) {
  const int64_t before = clock.SleptMilliseconds();
  EXPECT_EQ(waiter.WaitWhile("Place", [] { return true; }, {.boundMs = 200, .cancelled = {}}),
            WaitEnd::TimedOut);
  // Rounds of 20 ms reach the 200 ms bound after ten rounds, so the time slept equals the bound.
  EXPECT_EQ(clock.SleptMilliseconds() - before, 200);
}

TEST_F(WaitTest, CancelEndsTheWaitBeforeTheNextRound) {
  int rounds = 0;
  const WaitEnd end = waiter.WaitWhile("Place", [&] { return ++rounds > 0; },
                                       {.cancelled = [&] { return rounds >= 2; }});
  EXPECT_EQ(end, WaitEnd::Cancelled);
  // The first call makes rounds 1 and cancel is still false, so one pump follows. The second call
  // makes rounds 2, cancel turns true and the wait ends before a second pump.
  EXPECT_EQ(mainThread.pumps, 1);
}

}  // namespace
}  // namespace zelt::timing
