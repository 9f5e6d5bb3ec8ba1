// A one-second window timer that exists only while a connection is open: created by the
// connection's start-up and freed by its shutdown, both on the host's thread. Until then, and
// after, it is absent, and asking whether it runs answers no.
//
// Threads: Create, Free, Timer and Disable on the host's thread only; Running from any thread
// (a pulse timer's worker asks whether a backlash take-up is pending), which is safe because
// the pulse timers are created after and freed before every window timer.
#pragma once

#include <memory>

#include "timing/window_timer.h"

namespace zelt::platform {
class WindowTimers;
}

namespace zelt::timing {

class ConnectionTimer {
 public:
  explicit ConnectionTimer(platform::WindowTimers& timers) : timers_(timers) {}

  // What each tick runs, given once when the driver state is assembled (before any Create).
  void SetHandler(WindowTimer::Handler handler) { handler_ = std::move(handler); }
  // A disabled timer of 1000 ms with the handler; an existing one is kept.
  void Create();
  void Free() { timer_.reset(); }

  WindowTimer* Timer() { return timer_.get(); }
  bool Running() const { return timer_ != nullptr && timer_->Enabled(); }
  void Disable() {
    if (timer_) timer_->SetEnabled(false);
  }

 private:
  platform::WindowTimers& timers_;
  WindowTimer::Handler handler_;
  std::unique_ptr<WindowTimer> timer_;
};

}  // namespace zelt::timing
