// The system's high-resolution backend and HiResTimer over it, with real threads and the real
// clock. Assertions only bound what cannot happen (a tick before its due time, a queued tick, a
// tick after the timer closed itself), never how late a tick is.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/hires_backend.h"
#include "platform/main_thread.h"
#include "platform/timer_dispatcher.h"
#include "support/fake_clock.h"
#include "support/thread_signal.h"
#include "timing/hires_timer.h"

namespace zelt::timing {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(HiResBackendTest, TicksNeverComeBeforeTheirDeadline) {
  const Steady::time_point before = Steady::now();
  auto ticker = platform::SystemHiResBackend().Start(20, 0);
  ASSERT_NE(ticker, nullptr);
  for (int k = 1; k <= 10; ++k) {
    ASSERT_TRUE(ticker->WaitTick());
    // Deadline k is k intervals after the start, whatever the lateness of the earlier ones.
    EXPECT_GE(Steady::now() - before, milliseconds(20 * k)) << "tick " << k;
  }
  ticker->Stop();
}

TEST(HiResBackendTest, MissedPeriodsCountAsOnePendingTick) {
  constexpr milliseconds kInterval{50};
  auto ticker = platform::SystemHiResBackend().Start(kInterval.count(), 0);
  ASSERT_NE(ticker, nullptr);
  std::this_thread::sleep_for(kInterval * 6);  // at least six deadlines pass unattended
  const Steady::time_point start = Steady::now();
  int ticks = 0;
  while (Steady::now() - start < kInterval * 4) {
    ASSERT_TRUE(ticker->WaitTick());
    ++ticks;
  }
  // One pending tick, then at most one per deadline passed during the loop (plus the one that
  // ends it). Queued ticks would give six more.
  const auto elapsed = Steady::now() - start;
  EXPECT_LE(ticks, 2 + static_cast<int>(elapsed / kInterval));
  EXPECT_GE(ticks, 2);
  ticker->Stop();
}

TEST(HiResBackendTest, StopWakesTheWaiterAndEndsTheTicks) {
  auto ticker = platform::SystemHiResBackend().Start(3600000, 0);
  ASSERT_NE(ticker, nullptr);
  auto waiter = std::async(std::launch::async, [&] { return ticker->WaitTick(); });
  ticker->Stop();
  ASSERT_EQ(waiter.wait_for(test::kGenerousWait), std::future_status::ready);
  EXPECT_FALSE(waiter.get());
  ticker->Stop();  // a second stop is harmless
  EXPECT_FALSE(ticker->WaitTick());

  auto due = platform::SystemHiResBackend().Start(1, 0);
  std::this_thread::sleep_for(milliseconds(5));
  due->Stop();
  EXPECT_FALSE(due->WaitTick());  // stopped wins over a pending tick
}

class HiResSystemTimerTest : public ::testing::Test {
 protected:
  std::unique_ptr<HiResTimer> MakeTimer() {
    return std::make_unique<HiResTimer>(mainThread, platform::SystemHiResBackend());
  }

  test::FakeClock clock;
  platform::TimerDispatcher mainThread{clock, test::FakeClock::kCountsPerSecond};
};

// The pulse pattern: enable for one interval, the handler disables its timer and goes on.
TEST_F(HiResSystemTimerTest, PulseTicksOnceOneIntervalAfterEnabling) {
  test::ThreadCounter calls;
  std::atomic<bool> enabledAfterDisable{true};
  Steady::time_point tickAt;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer& sender) {
    tickAt = Steady::now();
    sender.SetEnabled(false);
    enabledAfterDisable = sender.Enabled();
    calls.Add();
  });
  timer->SetResolution(50);
  timer->SetInterval(30);
  const Steady::time_point enabledAt = Steady::now();
  timer->SetEnabled(true);
  ASSERT_TRUE(calls.WaitFor(1));
  std::this_thread::sleep_for(milliseconds(100));  // room for a wrong second tick
  timer.reset();
  EXPECT_EQ(calls.Count(), 1);
  EXPECT_FALSE(enabledAfterDisable);
  EXPECT_GE(tickAt - enabledAt, milliseconds(30));
}

TEST_F(HiResSystemTimerTest, NewIntervalRestartsThePeriod) {
  test::ThreadCounter calls;
  Steady::time_point firstTick;
  auto timer = MakeTimer();
  timer->SetOnTimer([&](HiResTimer&) {
    if (calls.Count() == 0) firstTick = Steady::now();
    calls.Add();
  });
  // The first period is far longer than the sleep below can overrun on a loaded machine (or
  // under ThreadSanitizer): its tick would come after the wait's bound, never before the change.
  timer->SetInterval(60000);
  timer->SetEnabled(true);
  std::this_thread::sleep_for(milliseconds(100));
  const Steady::time_point changedAt = Steady::now();
  timer->SetInterval(300);
  ASSERT_TRUE(calls.WaitFor(1));
  timer.reset();
  // A full new interval after the change, not 300 ms after the enabling.
  EXPECT_GE(firstTick - changedAt, milliseconds(300));
}

// The system backend, counting the openings.
class CountingBackend : public platform::HiResBackend {
 public:
  std::shared_ptr<platform::HiResTicker> Start(int32_t intervalMs, int32_t resolutionMs) override {
    ++starts;
    return platform::SystemHiResBackend().Start(intervalMs, resolutionMs);
  }
  void PrepareWorkerThread() override { platform::SystemHiResBackend().PrepareWorkerThread(); }
  std::atomic<int> starts{0};
};

// Many one-shot pulses racing another thread that changes, closes and replaces the timers.
// Run it under ThreadSanitizer too (the tsan preset).
TEST_F(HiResSystemTimerTest, PulsesRacingChangesAndDestruction) {
  constexpr int kSlots = 4;
  constexpr int kPulses = 1000;
  struct Slot {
    std::mutex lock;  // guards timer and alive: replacing a timer excludes using it
    std::unique_ptr<HiResTimer> timer;
    std::shared_ptr<std::atomic<bool>> alive;
    std::atomic<int> ticks{0};
  };
  CountingBackend backend;
  std::array<Slot, kSlots> slots;
  std::atomic<int> ticksOfDeadTimers{0};
  std::mutex sharedStateLock;  // what a pulse end touches, as an axis stop would
  int stops = 0;

  auto fill = [&](Slot& slot) {
    slot.alive = std::make_shared<std::atomic<bool>>(true);
    slot.timer = std::make_unique<HiResTimer>(mainThread, backend);
    slot.timer->SetResolution(50);
    slot.timer->SetOnTimer([&, alive = slot.alive](HiResTimer& sender) {
      if (!*alive) ++ticksOfDeadTimers;
      sender.SetEnabled(false);
      {
        std::lock_guard<std::mutex> guard(sharedStateLock);
        ++stops;
      }
      ++slot.ticks;
    });
  };
  auto replace = [&](Slot& slot) {
    slot.timer.reset();  // waits for its workers
    *slot.alive = false;
    fill(slot);
  };
  for (Slot& slot : slots) fill(slot);

  std::atomic<bool> done{false};
  std::thread racer([&] {
    std::mt19937 random(7);
    while (!done) {
      Slot& slot = slots[random() % kSlots];
      std::lock_guard<std::mutex> guard(slot.lock);
      switch (random() % 4) {
        case 0:
          slot.timer->SetInterval(1 + static_cast<int32_t>(random() % 5));
          break;
        case 1:
          slot.timer->SetEnabled(false);
          break;
        case 2:
          slot.timer->SetEnabled(true);
          break;
        default:
          replace(slot);
          break;
      }
    }
  });

  std::mt19937 random(11);
  for (int i = 0; i < kPulses; ++i) {
    Slot& slot = slots[i % kSlots];
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.timer->SetInterval(1 + static_cast<int32_t>(random() % 5));
    slot.timer->SetEnabled(true);
    if (i % 16 == 0) std::this_thread::sleep_for(milliseconds(2));
  }
  done = true;
  racer.join();

  // Once the race is over every timer still gives exactly one tick per pulse.
  for (Slot& slot : slots) replace(slot);  // waits for every handler still running
  for (Slot& slot : slots) {
    const int before = slot.ticks;
    slot.timer->SetInterval(3);
    slot.timer->SetEnabled(true);
    for (int i = 0; i < 1000 && slot.ticks == before; ++i) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    slot.timer->SetEnabled(false);
    EXPECT_EQ(slot.ticks, before + 1);
  }
  int ticks = 0;
  for (Slot& slot : slots) {
    slot.timer.reset();
    *slot.alive = false;
    ticks += slot.ticks;
  }
  EXPECT_EQ(ticksOfDeadTimers, 0);
  // A pulse timer closes itself at its first tick: no opening ticks twice.
  EXPECT_LE(ticks, backend.starts.load());
  std::lock_guard<std::mutex> guard(sharedStateLock);
  EXPECT_EQ(stops, ticks);
}

}  // namespace
}  // namespace zelt::timing
