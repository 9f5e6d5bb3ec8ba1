// Window timers ticking on the main thread through the dispatcher, with a fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "diag/log.h"
#include "platform/timer_dispatcher.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"
#include "timing/wait.h"
#include "timing/window_timer.h"

namespace zelt::timing {
namespace {

// The fixture shares one fake clock and a dispatcher built on it with the clock's own counts per
// second, so AdvanceMs moves exactly the time the timers measure; the tests expect every tick on
// the thread running the test body.
class WindowTimerTest : public ::testing::Test {
 protected:
  // For example, 1500 ms becomes 1,500,000 µs, which is 15,000,000 counts.
  void AdvanceMs(int64_t ms) { clock.AdvanceMicroseconds(ms * 1000); }

  // An enabled timer counting its ticks and the threads they ran on.
  std::unique_ptr<WindowTimer> CountingTimer(uint32_t intervalMs) {
    auto timer = std::make_unique<WindowTimer>(dispatcher);
    timer->SetInterval(intervalMs);
    timer->SetOnTimer([this](WindowTimer&) {
      ++ticks;
      tickThreads.push_back(std::this_thread::get_id());
    });
    timer->SetEnabled(true);
    return timer;
  }

  // This member is declared before the dispatcher, so it is already built when the dispatcher's
  // initializer uses it.
  test::FakeClock clock;
  platform::TimerDispatcher dispatcher{clock, test::FakeClock::kCountsPerSecond};
  // The tick count and thread list are shared by every timer that CountingTimer makes, so a test
  // reads them for all such timers at once.
  int ticks = 0;
  std::vector<std::thread::id> tickThreads;
};

TEST_F(WindowTimerTest, CreatedDisabledWithOneSecond) {
  WindowTimer timer(dispatcher);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
}

TEST_F(WindowTimerTest, AWaitLetsADueTimerTick) {
  test::TempFolder folder;
  Log log(clock, folder.path());
  timing::Waiter waiter(dispatcher, clock, log);
  auto timer = CountingTimer(1000);
  int steps = 0;
  // The predicate gives up after 200 steps, so a timer that never ticks ends the wait instead of
  // hanging it.
  waiter.WaitWhile("Test", [&] { return ticks == 0 && steps++ < 200; });
  // Each step pumps, then sleeps 20 ms: the pump of step 51 is the first one 1000 ms later.
  EXPECT_EQ(steps, 51);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(tickThreads.at(0), std::this_thread::get_id());
}

TEST_F(WindowTimerTest, NeverTicksOnAnotherThread) {
  auto timer = CountingTimer(1000);
  // Five whole periods pass before any pump.
  AdvanceMs(5000);
  std::thread other([this] {
    EXPECT_FALSE(dispatcher.IsMainThread());
    // A pump from a thread that is not the main one runs no timer, even one that is five periods
    // late.
    dispatcher.PumpMessages();
  });
  other.join();
  EXPECT_EQ(ticks, 0);
  dispatcher.PumpMessages();
  EXPECT_EQ(ticks, 1);  // the missed periods count as one tick
  EXPECT_EQ(tickThreads.at(0), std::this_thread::get_id());
}

TEST_F(WindowTimerTest, StartedFromAnotherThreadTicksOnMainThread) {
  std::unique_ptr<WindowTimer> timer;
  // Only creating and enabling the timer happens on the other thread. Its tick still comes from
  // the pump below, on this thread.
  std::thread other([&] { timer = CountingTimer(100); });
  other.join();
  AdvanceMs(100);
  dispatcher.PumpMessages();
  ASSERT_EQ(ticks, 1);
  EXPECT_EQ(tickThreads.at(0), std::this_thread::get_id());
}

TEST_F(WindowTimerTest, MissedPeriodsFoldIntoOneTickOnTheSameGrid) {
  auto timer = CountingTimer(1000);
  // At 3500 ms, three periods have passed; the next tick falls on the 1000 ms grid at 4000, not at
  // 3500 + 1000, and the second pump at 3500 runs nothing.
  AdvanceMs(3500);
  dispatcher.PumpMessages();
  dispatcher.PumpMessages();
  EXPECT_EQ(ticks, 1);
  AdvanceMs(499);  // 3999 ms
  dispatcher.PumpMessages();
  EXPECT_EQ(ticks, 1);
  AdvanceMs(1);  // 4000 ms
  dispatcher.PumpMessages();
  EXPECT_EQ(ticks, 2);
}

// Each change comes at 900 ms, before the first tick at 1000. No tick then comes until a full new
// period after the change (1400 ms, or 1900 ms for the other two cases), so the old deadline is
// cancelled.
TEST_F(WindowTimerTest, ChangesRestartThePeriod) {
  using Change = void (*)(WindowTimer&, const WindowTimer::Handler&);
  struct Case {
    const char* name;
    Change change;
    int64_t period;
  };
  const Case cases[] = {
      {"new interval", [](WindowTimer& t, const WindowTimer::Handler&) { t.SetInterval(500); },
       500},
      {"disable and enable",
       [](WindowTimer& t, const WindowTimer::Handler&) {
         t.SetEnabled(false);
         t.SetEnabled(true);
       },
       1000},
      {"handler assigned", [](WindowTimer& t, const WindowTimer::Handler& h) { t.SetOnTimer(h); },
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int count = 0;
    // The third case assigns this same handler again, which shows that even an unchanged handler
    // restarts the period.
    const WindowTimer::Handler counting = [&](WindowTimer&) { ++count; };
    WindowTimer timer(dispatcher);
    timer.SetOnTimer(counting);
    timer.SetEnabled(true);
    AdvanceMs(900);
    c.change(timer, counting);
    AdvanceMs(c.period - 1);
    dispatcher.PumpMessages();
    EXPECT_EQ(count, 0);
    AdvanceMs(1);
    dispatcher.PumpMessages();
    EXPECT_EQ(count, 1);
  }
}

TEST_F(WindowTimerTest, NeverTicksUnlessEnabledWithIntervalAndHandler) {
  struct Case {
    const char* name;
    bool enabled;
    uint32_t interval;
    bool handler;
  };
  const Case cases[] = {
      {"disabled", false, 1000, true},
      {"interval 0", true, 0, true},
      {"no handler", true, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int count = 0;
    WindowTimer timer(dispatcher);
    timer.SetInterval(c.interval);
    if (c.handler) timer.SetOnTimer([&](WindowTimer&) { ++count; });
    timer.SetEnabled(c.enabled);
    // The control timer proves this pump does run due timers. A zero count therefore means the
    // case's timer is inert, not that the pump did nothing.
    auto control = CountingTimer(1000);  // the pump does run due timers
    const int ticksBefore = ticks;
    AdvanceMs(10000);
    dispatcher.PumpMessages();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ticks, ticksBefore + 1);
  }
}

TEST_F(WindowTimerTest, DisablingStopsATickAlreadyDue) {
  int controlTicks = 0;  // a timer due with them, left alone: the pumps do run due timers
  WindowTimer control(dispatcher);
  control.SetInterval(1000);
  control.SetOnTimer([&](WindowTimer&) { ++controlTicks; });
  control.SetEnabled(true);
  auto timer = CountingTimer(1000);
  AdvanceMs(1500);
  // The timer is disabled after it became due but before any pump ran it.
  timer->SetEnabled(false);
  dispatcher.PumpMessages();
  EXPECT_EQ(controlTicks, 1);
  timer.reset();  // destroying a disabled timer, then a running one
  timer = CountingTimer(1000);
  AdvanceMs(1500);
  timer.reset();
  dispatcher.PumpMessages();
  EXPECT_EQ(controlTicks, 2);
  EXPECT_EQ(ticks, 0);
}

TEST_F(WindowTimerTest, HandlerDisablesOrRestartsItsOwnTimer) {
  int count = 0;
  WindowTimer timer(dispatcher);
  timer.SetOnTimer([&](WindowTimer& sender) {
    ++count;
    if (count == 1) {  // one-shot, then re-armed for 300 ms from this tick
      sender.SetEnabled(false);
      sender.SetInterval(300);
      sender.SetEnabled(true);
    } else {
      sender.SetEnabled(false);
    }
  });
  timer.SetEnabled(true);
  AdvanceMs(1000);
  dispatcher.PumpMessages();
  EXPECT_EQ(count, 1);
  // The re-armed timer counts from the tick at 1000 ms, so it is still not due at 1299 and falls
  // due at 1300.
  AdvanceMs(299);
  dispatcher.PumpMessages();
  EXPECT_EQ(count, 1);
  AdvanceMs(1);
  dispatcher.PumpMessages();
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(timer.Enabled());
  AdvanceMs(5000);
  dispatcher.PumpMessages();
  EXPECT_EQ(count, 2);
}

TEST_F(WindowTimerTest, RaisingHandlerIsDroppedAndKeepsTicking) {
  int count = 0;
  WindowTimer timer(dispatcher);
  timer.SetOnTimer([&](WindowTimer&) {
    ++count;
    // The dispatcher swallows the exception, and the timer keeps its schedule, so each further
    // 1000 ms brings another call.
    throw std::runtime_error("tick failed");
  });
  timer.SetEnabled(true);
  for (int i = 0; i < 3; ++i) {
    AdvanceMs(1000);
    EXPECT_NO_THROW(dispatcher.PumpMessages());
  }
  EXPECT_EQ(count, 3);
}

TEST_F(WindowTimerTest, WaitInsideHandlerRunsOtherTimersButNotItself) {
  int outer = 0;
  auto other = CountingTimer(500);
  WindowTimer timer(dispatcher);
  timer.SetOnTimer([&](WindowTimer&) {
    ++outer;
    AdvanceMs(1000);  // a long wait inside the handler, pumping as WaitStep does
    dispatcher.PumpMessages();
  });
  timer.SetEnabled(true);
  AdvanceMs(1000);
  dispatcher.PumpMessages();  // the other timer is due too: both tick, the nested pump again
  // Inside the handler the clock reaches 2000 ms, when this timer is due again, yet the nested
  // pump does not run it a second time.
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(ticks, 2);
}

TEST_F(WindowTimerTest, TickStoppedByAnEarlierTickOfTheSamePumpDoesNotRun) {
  auto second = CountingTimer(1000);
  WindowTimer first(dispatcher);
  first.SetInterval(900);  // due first
  int firstTicks = 0;
  first.SetOnTimer([&](WindowTimer&) {
    ++firstTicks;
    second->SetEnabled(false);
  });
  first.SetEnabled(true);
  AdvanceMs(1000);
  dispatcher.PumpMessages();
  EXPECT_EQ(firstTicks, 1);
  // The second timer was due in the same pump at 1000 ms, but the first one's handler disabled it
  // before its turn.
  EXPECT_EQ(ticks, 0);
}

TEST_F(WindowTimerTest, HandlerMayDestroyItsOwnTimer) {
  int count = 0;
  auto timer = std::make_unique<WindowTimer>(dispatcher);
  timer->SetOnTimer([&](WindowTimer&) {
    ++count;
    // The timer is destroyed from inside its own handler while the dispatcher is still running
    // that tick.
    timer.reset();
  });
  timer->SetEnabled(true);
  AdvanceMs(1000);
  dispatcher.PumpMessages();
  AdvanceMs(1000);
  dispatcher.PumpMessages();
  // A destroyed timer never ticks again, even after another full period.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST_F(WindowTimerTest, ShortIntervalsAreRaisedToTheSystemMinimum) {
  auto timer = CountingTimer(1);
  // An interval of 1 ms is raised to the minimum, so no tick comes one millisecond before the
  // minimum has passed.
  AdvanceMs(platform::WindowTimers::kMinimumIntervalMs - 1);
  dispatcher.PumpMessages();
  EXPECT_EQ(ticks, 0);
  AdvanceMs(1);
  dispatcher.PumpMessages();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace zelt::timing
