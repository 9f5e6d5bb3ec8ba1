// The state of a slew in progress: the one-second timer that starts the second axis later
// (TTimerRetardateur). Host thread (timing/connection_timer.h).
#pragma once

#include "timing/connection_timer.h"

namespace zelt::pointing {

class SlewState {
 public:
  explicit SlewState(platform::WindowTimers& timers) : delayTimer_(timers) {}

  timing::ConnectionTimer& delayTimer() { return delayTimer_; }  // TTimerRetardateur

 private:
  timing::ConnectionTimer delayTimer_;
};

}  // namespace zelt::pointing
