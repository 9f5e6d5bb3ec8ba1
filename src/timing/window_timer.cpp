/*
 * Any setting change goes through UpdateTimer, which stops the system timer and starts a new one
 * only when enabled, interval and handler all allow ticks; Tick runs the handler under a shared
 * re-entry guard.
 */
#include "timing/window_timer.h"

#include "common/error.h"
#include "platform/window_timers.h"

namespace zelt::timing {

WindowTimer::WindowTimer(platform::WindowTimers& timers) : timers_(timers) {}

WindowTimer::~WindowTimer() {
  timers_.StopTimer(timerId_);
}

void WindowTimer::SetEnabled(bool enabled) {
  // An unchanged value returns early, so the running period is not restarted.
  if (enabled_.load() == enabled) return;
  enabled_.store(enabled);
  UpdateTimer();
}

void WindowTimer::SetInterval(uint32_t intervalMs) {
  if (interval_.load() == intervalMs) return;
  interval_.store(intervalMs);
  UpdateTimer();
}

void WindowTimer::SetOnTimer(Handler handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void WindowTimer::UpdateTimer() {
  timers_.StopTimer(timerId_);
  // Cleared first, so a start that fails leaves the timer marked as not running.
  timerId_ = 0;
  if (!enabled_.load() || interval_.load() == 0 || !onTimer_) return;
  timerId_ = timers_.StartTimer(interval_.load(), [this] { Tick(); });
  if (timerId_ == 0) Raise("WindowTimer-> Unable to start the timer");
}

void WindowTimer::Tick() {
  // The local copy keeps the guard alive if the handler destroys this timer.
  const std::shared_ptr<TickState> state = tickState_;
  if (state->inTick) return;  // a wait inside the handler pumped this timer's next tick
  state->inTick = true;
  // Copied so the running handler survives reassignment of onTimer_ inside itself.
  const Handler handler = onTimer_;
  try {
    handler(*this);
  } catch (...) {
    // Dropped: the timer keeps ticking.
  }
  state->inTick = false;
}

}  // namespace zelt::timing
