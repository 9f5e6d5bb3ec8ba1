// Window-timer seam: periodic timers whose ticks run on the main (user-interface) thread only,
// from the host's message loop or from MainThread::PumpMessages. Windows: SetTimer/KillTimer
// thread timers; Linux: the main-thread dispatcher (platform/timer_dispatcher.h).
//
// Main thread only: start and stop timers from the main thread. A call from another thread
// never makes a timer tick there: Windows refuses it (StartTimer returns 0), the Linux
// dispatcher accepts it and still ticks on the main thread.
#pragma once

#include <cstdint>
#include <functional>

namespace zelt::platform {

class WindowTimers {
 public:
  // Intervals below this many milliseconds are raised to it, as the system's timers do.
  static constexpr uint32_t kMinimumIntervalMs = 10;

  virtual ~WindowTimers() = default;
  // Starts a periodic timer: `tick` runs on the main thread every `intervalMs` milliseconds,
  // the first time one full interval after this call. Periods that pass while the main thread
  // is busy count as one pending tick. `tick` must not raise. Returns the timer's identifier
  // (> 0), or 0 when no timer could be started.
  virtual uint32_t StartTimer(uint32_t intervalMs, std::function<void()> tick) = 0;
  // Stops the timer (an unknown or zero identifier is ignored). Once this returns on the main
  // thread no tick of that timer starts any more, not even one already due.
  virtual void StopTimer(uint32_t id) = 0;
};

// The process-wide window timers of the main thread (SystemMainThread).
WindowTimers& SystemWindowTimers();

}  // namespace zelt::platform
