/*
 * Builds the connection's one-second window timer on the first Create, wired to the stored
 * handler.
 */
#include "timing/connection_timer.h"

namespace zelt::timing {

void ConnectionTimer::Create() {
  if (timer_) return;
  timer_ = std::make_unique<WindowTimer>(timers_);
  timer_->SetInterval(1000);
  timer_->SetOnTimer(handler_);
}

}  // namespace zelt::timing
