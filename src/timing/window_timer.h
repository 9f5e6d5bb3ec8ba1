// A window-message timer of the user-interface thread: every Interval milliseconds it runs
// its OnTimer handler on the main thread, from the host's message loop or from a wait that
// pumps the messages (Log::WaitStep). The driver's one-second timers are built on it.
//
// Threads: create, change and destroy it on the main thread only (the driver does: every
// export and every handler runs there). Enabled and Interval may be read from any thread.
//
// Behaviour:
// - It ticks only while Enabled, Interval > 0 and a handler is assigned; created disabled,
//   Interval 1000.
// - Enabling, changing the interval or assigning the handler restarts the period: the next
//   tick comes one full interval later. Destroying it stops it.
// - A handler may disable, re-enable or change its own timer, and may wait with pumping
//   (WaitStep). A tick of the same timer that falls due during such a wait is dropped, so a
//   handler never runs inside itself.
// - A handler may destroy its own timer; nothing of the timer is touched after it returns.
// - An error raised by the handler is dropped and the timer goes on ticking, as the toolkit's
//   timers do when the application handles nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace zelt::platform {
class WindowTimers;
}

namespace zelt::timing {

class WindowTimer {
 public:
  using Handler = std::function<void(WindowTimer& sender)>;

  explicit WindowTimer(platform::WindowTimers& timers);
  ~WindowTimer();
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  bool Enabled() const { return enabled_.load(); }
  // Raises DriverError "WindowTimer-> Unable to start the timer" when the system cannot start
  // it (the setting stays stored).
  void SetEnabled(bool enabled);

  // Milliseconds between ticks; 0 stops the ticks.
  uint32_t Interval() const { return interval_.load(); }
  void SetInterval(uint32_t intervalMs);

  // An empty handler stops the ticks.
  void SetOnTimer(Handler handler);

 private:
  void UpdateTimer();
  void Tick();

  platform::WindowTimers& timers_;
  std::atomic<bool> enabled_{false};
  std::atomic<uint32_t> interval_{1000};
  Handler onTimer_;
  uint32_t timerId_ = 0;  // 0: not running
  // Shared with a running tick, so the tick can finish after a handler destroyed the timer.
  struct TickState {
    bool inTick = false;
  };
  std::shared_ptr<TickState> tickState_ = std::make_shared<TickState>();
};

}  // namespace zelt::timing
