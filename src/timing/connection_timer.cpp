#include "timing/connection_timer.h"

namespace zelt::timing {

void ConnectionTimer::Create(WindowTimer::Handler handler) {
  if (timer_) return;
  timer_ = std::make_unique<WindowTimer>(timers_);
  timer_->SetInterval(1000);
  timer_->SetOnTimer(std::move(handler));
}

}  // namespace zelt::timing
