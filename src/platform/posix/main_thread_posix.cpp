#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/timer_dispatcher.h"
#include "platform/window_timers.h"

namespace zelt::platform {
namespace {

// The POSIX performance counter is CLOCK_MONOTONIC in nanoseconds (clock_posix.cpp).
constexpr int64_t kCounterCountsPerSecond = 1000000000;

TimerDispatcher& SystemDispatcher() {
  static TimerDispatcher dispatcher(SystemClock(), kCounterCountsPerSecond);
  return dispatcher;
}

}  // namespace

MainThread& SystemMainThread() {
  return SystemDispatcher();
}

WindowTimers& SystemWindowTimers() {
  return SystemDispatcher();
}

}  // namespace zelt::platform
