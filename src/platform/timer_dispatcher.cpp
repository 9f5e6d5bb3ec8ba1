/*
 * Keeps shared timer entries in a locked list. On the owning thread, the pump copies out the due
 * ones, sorts them by due time and runs each tick with the lock released, after first moving that
 * tick's due time forward.
 */
#include "platform/timer_dispatcher.h"

#include <algorithm>

#include "platform/clock.h"

namespace zelt::platform {

TimerDispatcher::TimerDispatcher(const Clock& clock, int64_t countsPerSecond)
    : clock_(clock), countsPerSecond_(countsPerSecond), owner_(std::this_thread::get_id()) {}

bool TimerDispatcher::IsMainThread() const {
  return std::this_thread::get_id() == owner_;
}

uint32_t TimerDispatcher::StartTimer(uint32_t intervalMs, std::function<void()> tick) {
  auto entry = std::make_shared<Entry>();
  // A short interval is raised to kMinimumIntervalMs, and the count is kept at least 1 so the
  // division in PumpMessages stays defined. For example, 50 ms at 10,000,000 counts per second
  // gives 500,000 counts.
  const int64_t ms = std::max(intervalMs, kMinimumIntervalMs);
  entry->intervalCounts = std::max<int64_t>(1, ms * countsPerSecond_ / 1000);
  entry->tick = std::move(tick);
  std::lock_guard<std::mutex> guard(lock_);
  entry->due = clock_.PerformanceCounter() + entry->intervalCounts;
  entry->id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;  // 0 means "no timer"
  timers_.push_back(entry);
  return entry->id;
}

void TimerDispatcher::StopTimer(uint32_t id) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it =
      std::find_if(timers_.begin(), timers_.end(), [id](const auto& e) { return e->id == id; });
  if (it == timers_.end()) return;
  (*it)->stopped = true;
  timers_.erase(it);
}

void TimerDispatcher::PumpMessages() {
  if (!IsMainThread()) return;
  std::vector<std::shared_ptr<Entry>> due;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const int64_t now = clock_.PerformanceCounter();
    for (const auto& entry : timers_) {
      if (entry->due <= now) due.push_back(entry);
    }
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a->due < b->due; });
  for (const auto& entry : due) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      const int64_t now = clock_.PerformanceCounter();
      // Stopped by an earlier tick, or already run by a nested pump.
      if (entry->stopped || entry->due > now) continue;
      // Missed periods fold into this one tick; the next tick stays on the period grid.
      entry->due += ((now - entry->due) / entry->intervalCounts + 1) * entry->intervalCounts;
    }
    entry->tick();
  }
}

}  // namespace zelt::platform
