// High-resolution timer backend seam: the periodic tick source behind HiResTimer
// (timing/hires_timer.h) and the set-up of its worker threads. Windows: a periodic multimedia
// timer whose callback only sets an auto-reset event, workers at THREAD_PRIORITY_HIGHEST.
// Linux: absolute steady-clock deadlines waited for by the worker itself.
#pragma once

#include <cstdint>
#include <memory>

namespace zelt::platform {

// The ticks of one opening of a high-resolution timer. One worker thread waits on it; any
// thread may stop it.
class HiResTicker {
 public:
  virtual ~HiResTicker() = default;
  // Blocks until the next tick and returns true, or returns false once Stop was called (also
  // when a tick was pending). Ticks do not queue up: the periods that pass while nobody waits
  // count as one pending tick, and the following ticks keep the original period grid.
  virtual bool WaitTick() = 0;
  // Ends the ticks for good and wakes the waiting worker. Never blocks on the worker; may be
  // called from any thread, more than once.
  virtual void Stop() = 0;
};

class HiResBackend {
 public:
  virtual ~HiResBackend() = default;
  // Starts periodic ticks, the first one `intervalMs` after this call and then every
  // `intervalMs` (> 0), requested accurate to `resolutionMs` (>= 0). Returns null when the
  // system has no timer or event left.
  virtual std::shared_ptr<HiResTicker> Start(int32_t intervalMs, int32_t resolutionMs) = 0;
  // The same with the first tick `firstTickUs` (> 0) microseconds after this call, timed from
  // the high-resolution clock. A backend whose timer counts whole milliseconds starts as Start
  // does: the caller gives an interval that rounds the first tick.
  virtual std::shared_ptr<HiResTicker> StartAt(int64_t firstTickUs, int32_t intervalMs,
                                               int32_t resolutionMs) {
    (void)firstTickUs;
    return Start(intervalMs, resolutionMs);
  }
  // Called first by every worker thread, on that thread (raises its priority).
  virtual void PrepareWorkerThread() = 0;
};

HiResBackend& SystemHiResBackend();

}  // namespace zelt::platform
