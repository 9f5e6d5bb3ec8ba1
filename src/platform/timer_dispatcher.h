// The main thread's window timers without an operating-system message queue (Linux): timers
// are kept here and PumpMessages runs, on the main thread, the tick of every timer that is due.
// Due times come from the Clock seam's performance counter, so tests drive them with a fake
// clock. The main thread is the thread that constructed the dispatcher.
//
// Threads: StartTimer/StopTimer may be called from any thread (one internal lock guards the
// timer list; it is never held while a tick runs). Ticks run only inside PumpMessages on the
// main thread; PumpMessages on another thread does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/main_thread.h"
#include "platform/window_timers.h"

namespace zelt::platform {

class Clock;

class TimerDispatcher final : public MainThread, public WindowTimers {
 public:
  // `countsPerSecond`: the rate of clock.PerformanceCounter().
  TimerDispatcher(const Clock& clock, int64_t countsPerSecond);
  TimerDispatcher(const TimerDispatcher&) = delete;
  TimerDispatcher& operator=(const TimerDispatcher&) = delete;

  bool IsMainThread() const override;
  // Runs each timer due now at most once, earliest due first. A timer started during the pump
  // waits for a later pump; a timer stopped by an earlier tick of the same pump does not run.
  // A tick may pump again (a wait inside a handler); the nested pump runs only what is due.
  void PumpMessages() override;

  uint32_t StartTimer(uint32_t intervalMs, std::function<void()> tick) override;
  void StopTimer(uint32_t id) override;

 private:
  struct Entry {
    uint32_t id = 0;
    int64_t intervalCounts = 0;
    int64_t due = 0;  // performance-counter value of the next tick
    bool stopped = false;
    std::function<void()> tick;
  };

  const Clock& clock_;
  const int64_t countsPerSecond_;
  const std::thread::id owner_;
  std::mutex lock_;  // guards timers_, nextId_ and every Entry's due and stopped
  std::vector<std::shared_ptr<Entry>> timers_;
  uint32_t nextId_ = 1;
};

}  // namespace zelt::platform
