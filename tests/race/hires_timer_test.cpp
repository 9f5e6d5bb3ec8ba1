// HiResTimer's life cycle over a backend whose ticks the test fires by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/timer_dispatcher.h"
#include "support/fake_clock.h"
#include "support/manual_hires_backend.h"
#include "support/thread_signal.h"
#include "timing/hires_timer.h"

namespace zelt::timing {
namespace {

using test::ThreadCounter;
using test::ThreadSignal;

// Fixture that pairs each timer with a dispatcher on the fake clock and a manual backend, so a
// handler runs only when the test calls Fire on a ticker. Tickers() lists the openings in the
// order they were made, and Latest() is the newest one.
class HiResTimerTest : public ::testing::Test {
 protected:
  std::unique_ptr<HiResTimer> MakeTimer() {
    return std::make_unique<HiResTimer>(mainThread, backend);
  }

  // Fires the latest opening's tick and waits until the handler has run `expected` times.
  void FireAndWait(ThreadCounter& calls, int expected) {
    // ASSERT_NE only leaves this helper, so the calling test goes on after a failure. It still
    // stops Fire from being called on a null ticker when the timer never opened.
    ASSERT_NE(backend.Latest(), nullptr);
    backend.Latest()->Fire();
    // WaitFor takes the running total of handler calls, not the calls from this one fire, which is
    // why successive calls pass 1, 2, 3.
    ASSERT_TRUE(calls.WaitFor(expected));
  }

  test::FakeClock clock;
  platform::TimerDispatcher mainThread{clock, test::FakeClock::kCountsPerSecond};
  test::ManualHiResBackend backend;
};

// A new timer is closed, has an interval of 1000 and a resolution of 100, has no handler and has
// opened nothing.
TEST_F(HiResTimerTest, CreatedClosedWithDefaults) {
  auto timer = MakeTimer();
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000);
  EXPECT_EQ(timer->Resolution(), 100);
  EXPECT_FALSE(timer->HasOnTimer());
  EXPECT_TRUE(backend.Tickers().empty());
}

// Each case lacks one thing an opening needs: a positive interval, a handler, or being enabled. An
// interval of 0 counts as no interval, just as -20 does.
TEST_F(HiResTimerTest, NeverOpensWithoutIntervalHandlerOrEnabled) {
  struct Case {
    const char* name;
    int32_t interval;
    bool handler;
    bool enabled;
  };
  const Case cases[] = {
      {"interval 0", 0, true, true},
      {"negative interval", -20, true, true},
      {"no handler", 100, false, true},
      {"disabled", 100, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto timer = MakeTimer();
    timer->SetInterval(c.interval);
    if (c.handler) timer->SetOnTimer([](HiResTimer&) {});
    timer->SetEnabled(c.enabled);
    // Even a further change opens nothing while one of the conditions is missing.
    timer->SetResolution(50);  // another change, still nothing to open
    EXPECT_EQ(timer->Enabled(), c.enabled);
    EXPECT_TRUE(backend.Tickers().empty());
    // No worker thread was started either, not only no ticker.
    EXPECT_EQ(backend.WorkerThreads(), 0);
  }
}

// Giving a handler to a timer that is already enabled does not open it. The next property change
// opens it, and that opening carries the new interval of 40.
TEST_F(HiResTimerTest, AssigningHandlerDoesNotOpenUntilNextChange) {
  auto timer = MakeTimer();
  timer->SetEnabled(true);
  timer->SetOnTimer([](HiResTimer&) {});
  EXPECT_TRUE(backend.Tickers().empty());
  timer->SetInterval(40);
  ASSERT_EQ(backend.Tickers().size(), 1u);
  EXPECT_EQ(backend.Latest()->intervalMs, 40);
}

TEST_F(HiResTimerTest, HandlerRunsOnWorkerWithTimerAsSender) {
  ThreadCounter calls;
  std::thread::id handlerThread;
  HiResTimer* sender = nullptr;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer& s) {
    handlerThread = std::this_thread::get_id();
    sender = &s;
    calls.Add();
  });
  // None of these changes opens anything until the SetEnabled call, and that single opening
  // carries both the interval of 250 and the resolution of 50.
  timer->SetInterval(250);
  timer->SetResolution(50);
  timer->SetEnabled(true);
  ASSERT_EQ(backend.Tickers().size(), 1u);
  EXPECT_EQ(backend.Latest()->intervalMs, 250);
  EXPECT_EQ(backend.Latest()->resolutionMs, 50);
  FireAndWait(calls, 1);
  // Both fires go to the same ticker, and both handler calls run on one worker thread.
  FireAndWait(calls, 2);
  EXPECT_EQ(sender, timer.get());
  EXPECT_NE(handlerThread, std::this_thread::get_id());
  EXPECT_EQ(backend.WorkerThreads(), 1);
}

TEST_F(HiResTimerTest, EveryChangeReopensWithNewWorker) {
  auto timer = MakeTimer();
  timer->SetOnTimer([](HiResTimer&) {});
  timer->SetEnabled(true);
  // Setting the value the timer already has is not a change, so no second ticker appears.
  timer->SetInterval(1000);  // unchanged: no reopening
  ASSERT_EQ(backend.Tickers().size(), 1u);

  // SetInterval and SetResolution each reopen the timer: one ticker plus two gives three, and the
  // last one carries both new values.
  timer->SetInterval(300);
  timer->SetResolution(20);
  auto tickers = backend.Tickers();
  ASSERT_EQ(tickers.size(), 3u);
  EXPECT_EQ(tickers[2]->intervalMs, 300);
  EXPECT_EQ(tickers[2]->resolutionMs, 20);
  // The setter returned after the worker it closed had left its wait for good.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(tickers[i]->Stopped());
    EXPECT_TRUE(tickers[i]->Released());
  }
  EXPECT_FALSE(tickers[2]->Stopped());

  // Disabling releases the third ticker as well, so each of the three openings had its own worker
  // thread.
  timer->SetEnabled(false);
  EXPECT_TRUE(tickers[2]->Released());
  EXPECT_EQ(backend.WorkerThreads(), 3);
}

TEST_F(HiResTimerTest, HandlerDisablingItsTimerReturnsAtOnceAndTicksNoMore) {
  ThreadCounter calls;
  ThreadSignal disabled, release, finished;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer& sender) {
    calls.Add();
    // SetEnabled(false) from the timer's own worker stops the ticker and returns without waiting
    // for that worker.
    sender.SetEnabled(false);  // would deadlock if it waited for its own worker
    disabled.Set();
    release.Wait();
    finished.Set();  // the rest of the handler still runs
  });
  timer->SetInterval(5);
  timer->SetEnabled(true);
  auto ticker = backend.Latest();
  ticker->Fire();
  ASSERT_TRUE(disabled.Wait());
  EXPECT_FALSE(timer->Enabled());
  EXPECT_TRUE(ticker->Stopped());
  // The ticker is stopped, so this fire reaches no handler and the call count stays at 1.
  ticker->Fire();
  release.Set();
  EXPECT_TRUE(finished.Wait());
  // Destruction waits for the handler that is still running, so the ticker is released once reset
  // returns.
  timer.reset();
  EXPECT_EQ(calls.Count(), 1);
  EXPECT_TRUE(ticker->Released());
}

TEST_F(HiResTimerTest, HandlerReenablingItsTimerStartsANewWorker) {
  ThreadCounter calls;
  ThreadSignal reopened;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer& sender) {
    // Add returns the count after adding, so only the first call reopens the timer.
    if (calls.Add() == 1) {
      sender.SetEnabled(false);
      sender.SetInterval(7);
      sender.SetEnabled(true);
      reopened.Set();
    }
  });
  timer->SetEnabled(true);
  backend.Latest()->Fire();
  ASSERT_TRUE(reopened.Wait());
  auto tickers = backend.Tickers();
  ASSERT_EQ(tickers.size(), 2u);
  EXPECT_TRUE(tickers[0]->Stopped());
  EXPECT_EQ(tickers[1]->intervalMs, 7);
  // Latest is now the second ticker, whose fire reaches the handler on the new worker.
  FireAndWait(calls, 2);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(backend.WorkerThreads(), 2);
}

TEST_F(HiResTimerTest, DestructionStopsTicksAndWaitsForRunningHandler) {
  struct Case {
    const char* name;
    void (*first)(HiResTimer& sender);  // what the handler does before it blocks
  };
  // These are the three states a handler can leave its timer in before it blocks. In each of them,
  // destruction must still stop the ticks and return only after the handler has ended.
  const Case cases[] = {
      {"timer left enabled", [](HiResTimer&) {}},
      {"handler disabled its timer", [](HiResTimer& t) { t.SetEnabled(false); }},
      {"handler shut its timer down", [](HiResTimer& t) { t.Shutdown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The destruction must begin while the handler still runs, or nothing waits: a round where
    // the release came first (a long descheduling) is run again.
    bool reachedTheWait = false;
    for (int round = 0; round < 5 && !reachedTheWait; ++round) {
      ThreadSignal entered, release, finished;
      auto timer = MakeTimer();
      timer->SetOnTimer([&](HiResTimer& sender) {
        c.first(sender);
        entered.Set();
        release.Wait();
        finished.Set();
      });
      timer->SetEnabled(true);
      auto ticker = backend.Latest();
      ticker->Fire();
      ASSERT_TRUE(entered.Wait());
      std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release.Set();
      });
      // If release is still unset, reset begins while the handler is blocked and has to wait about
      // 30 ms for it. If release is already set, the round proves nothing and the loop tries
      // again, up to five rounds.
      reachedTheWait = !release.IsSet();
      timer.reset();
      if (reachedTheWait) {
        // finished being set right after reset shows that the destructor waited for the handler.
        EXPECT_TRUE(finished.IsSet());  // the handler ended before the timer was gone
        EXPECT_TRUE(ticker->Stopped());
        EXPECT_TRUE(ticker->Released());
      }
      releaser.join();
    }
    EXPECT_TRUE(reachedTheWait);
  }
}

// The unload under the loader lock: a handler still running is not waited for, neither by
// Abandon nor by the destruction after it, and its worker ends without touching the timer.
TEST_F(HiResTimerTest, AbandonAndDestructionDoNotWaitForARunningHandler) {
  ThreadSignal entered, release, finished;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer&) {
    entered.Set();
    release.Wait();
    finished.Set();
  });
  timer->SetEnabled(true);
  auto ticker = backend.Latest();
  ticker->Fire();
  ASSERT_TRUE(entered.Wait());
  // Abandon stops the ticker and clears Enabled while the handler is still blocked.
  timer->Abandon();
  EXPECT_TRUE(ticker->Stopped());
  EXPECT_FALSE(timer->Enabled());
  // After Abandon no change opens the timer again, so there is still only one ticker.
  timer->SetEnabled(true);  // never opens again
  EXPECT_EQ(backend.Tickers().size(), 1u);
  timer.reset();
  // Neither Abandon nor the destructor waited, so the handler is still blocked here.
  EXPECT_FALSE(finished.IsSet());  // neither waited for the handler
  release.Set();
  ASSERT_TRUE(finished.Wait());
  // The worker releases its ticker only after the handler returns, so the test polls for up to ten
  // seconds (1000 × 10 ms).
  for (int i = 0; i < 1000 && !ticker->Released(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ticker->Released());
}

TEST_F(HiResTimerTest, HandlerMayDestroyItsOwnTimer) {
  ThreadSignal done;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer&) {
    // The handler destroys its own timer through the fixture's pointer, from that timer's worker.
    timer.reset();
    done.Set();
  });
  timer->SetEnabled(true);
  auto ticker = backend.Latest();
  ticker->Fire();
  ASSERT_TRUE(done.Wait());
  EXPECT_TRUE(ticker->Stopped());
  for (int i = 0; i < 1000 && !ticker->Released(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ticker->Released());  // the detached worker left without touching the timer
}

TEST_F(HiResTimerTest, RaisingHandlerKeepsTicking) {
  ThreadCounter calls;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer&) {
    // The odd calls (1 and 3) throw a std::runtime_error and call 2 throws an int. Neither kind of
    // exception closes or reopens the timer.
    if (calls.Add() % 2 == 1) throw std::runtime_error("tick failed");
    throw 42;  // not even a std::exception
  });
  timer->SetEnabled(true);
  FireAndWait(calls, 1);
  FireAndWait(calls, 2);
  FireAndWait(calls, 3);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(backend.Tickers().size(), 1u);
  EXPECT_FALSE(backend.Latest()->Stopped());
}

TEST_F(HiResTimerTest, EmptyHandlerDisables) {
  auto timer = MakeTimer();
  timer->SetOnTimer([](HiResTimer&) {});
  timer->SetEnabled(true);
  // An empty handler both clears the handler and disables the timer, which stops the open ticker.
  timer->SetOnTimer(nullptr);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(timer->HasOnTimer());
  EXPECT_TRUE(backend.Latest()->Stopped());
}

TEST_F(HiResTimerTest, NewHandlerTakesOverAtNextTickWithoutRestart) {
  ThreadCounter first, second;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer&) { first.Add(); });
  timer->SetEnabled(true);
  FireAndWait(first, 1);
  // Replacing the handler while the timer is open does not reopen it: the next fire on the same
  // ticker goes to the new handler.
  timer->SetOnTimer([&](HiResTimer&) { second.Add(); });
  FireAndWait(second, 1);
  EXPECT_EQ(first.Count(), 1);
  EXPECT_EQ(backend.Tickers().size(), 1u);
}

TEST_F(HiResTimerTest, NoTimerLeftRaisesAndStaysClosed) {
  auto timer = MakeTimer();
  timer->SetOnTimer([](HiResTimer&) {});
  backend.SetFailing(true);
  try {
    timer->SetEnabled(true);
    FAIL() << "no error";
  } catch (const EHiResTimer& e) {
    // When the backend has no timer to give, SetEnabled throws EHiResTimer with this text.
    EXPECT_STREQ(e.what(), "THiResTimer-> Unable to create a timer: Out of resources!");
  }
  // The timer stays enabled but has no worker, so any later change retries the opening.
  EXPECT_TRUE(timer->Enabled());  // stored before the opening failed
  EXPECT_EQ(backend.WorkerThreads(), 0);

  backend.SetFailing(false);
  // With the backend working again, this change opens with the stored enabled flag and the
  // interval of 500.
  timer->SetInterval(500);
  ASSERT_EQ(backend.Tickers().size(), 1u);
  EXPECT_EQ(backend.Latest()->intervalMs, 500);
}

TEST_F(HiResTimerTest, NegativeResolutionIsRangeErrorWhenOpening) {
  auto timer = MakeTimer();
  timer->SetOnTimer([](HiResTimer&) {});
  // A negative resolution is accepted while the timer is closed. It is rejected only when the
  // timer opens, as a DriverError carrying kRangeErrorText.
  timer->SetResolution(-1);  // closed: nothing checked yet
  try {
    timer->SetEnabled(true);
    FAIL() << "no error";
  } catch (const DriverError& e) {
    EXPECT_STREQ(e.what(), kRangeErrorText);
  }
  EXPECT_TRUE(backend.Tickers().empty());
  EXPECT_EQ(backend.WorkerThreads(), 0);
  // An interval of 0 keeps the timer closed, so setting the resolution to 0 passes. The timer then
  // opens with that resolution.
  timer->SetInterval(0);  // never opens, so no error
  timer->SetResolution(0);
  timer->SetInterval(10);
  EXPECT_EQ(backend.Tickers().size(), 1u);
}

// A closer on another thread and a handler changing its own timer at the same moment: neither
// waits for the other.
TEST_F(HiResTimerTest, HandlerAndOtherThreadChangeTimerTogether) {
  ThreadSignal inHandler, closerStarted, handlerDone, closerDone;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer& sender) {
    inHandler.Set();
    closerStarted.Wait();
    // The pause gives the closer time to enter SetInterval while the handler is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the closer wait for us
    sender.SetEnabled(false);
    handlerDone.Set();
  });
  timer->SetEnabled(true);
  backend.Latest()->Fire();
  ASSERT_TRUE(inHandler.Wait());
  std::thread closer([&] {
    closerStarted.Set();
    timer->SetInterval(500);
    closerDone.Set();
  });
  // Wait returns false when a signal does not come in time, which is how a deadlock shows up here.
  const bool finished = handlerDone.Wait() && closerDone.Wait();
  if (!finished) {  // deadlocked: leave the threads, fail instead of hanging
    // Detaching the thread and leaking the timer keep both the thread's destructor and the timer's
    // destructor from blocking on the deadlock.
    closer.detach();
    (void)timer.release();
    FAIL() << "closer and handler wait for each other";
  }
  closer.join();
  // The timer ends up disabled whichever change came first. If the closer reopened first, the
  // handler's disable closes that new opening. If the disable came first, the closer's change
  // opens nothing.
  EXPECT_FALSE(timer->Enabled());
  for (const auto& ticker : backend.Tickers()) EXPECT_TRUE(ticker->Stopped());
}

}  // namespace
}  // namespace zelt::timing
