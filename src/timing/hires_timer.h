// HiResTimer: a millisecond timer whose handler runs on its own worker thread, independent of
// the user-interface message loop. The pulse-guiding timers derive from it.
//
// Life cycle: closed (no worker) until Enabled, Interval > 0 and a handler are all there; then
// open: a backend ticker (platform/hires_backend.h) and one worker thread that runs OnTimer at
// every tick, the first one full Interval after opening. Every change of Enabled, Interval or
// Resolution closes the timer and opens it anew, with a new worker. Ticks do not queue up:
// periods that pass while the handler runs count as one pending tick. An error raised by the
// handler is dropped and the timer keeps ticking.
//
// Threads: every member may be called from any thread, the worker's own handler included.
// `lock_` (the timer's critical section) guards the settings, the current worker and the
// retired workers; it is held only to copy settings and to start or stop a ticker and a thread,
// never while a handler runs and never while waiting for a worker. Hence:
// - No closer deadlocks with its worker: a handler that changes its own timer waits at most for
//   another closer's short critical section, never for a closer that waits for it.
// - A handler that closes its own timer (Enabled := false) does not wait for itself: the call
//   returns at once, the rest of the handler runs, and no further tick comes.
// - A closer on another thread waits, after leaving the critical section, until the worker it
//   closed has ended; on the main thread it pumps the window messages every 200 ms meanwhile.
// - No handle or event is used after it is released: each opening's ticker, stop flag and end
//   signal live in a state shared (shared_ptr) by the worker and the timer, released by
//   whichever lets go last. The worker touches the timer itself only to read the handler and
//   call it, and only while it has not been told to stop.
// - Destruction stops the ticks and waits for every worker, also one that had closed itself and
//   is still finishing its handler; from within the timer's own handler it cannot wait for
//   itself, and that worker then ends without touching the timer again.
// - After a handler closed its own timer, the rest of it may overlap the first handler of a
//   newer worker when the timer was opened again meanwhile (a new pulse on the same axis).
//
// A derived class whose handler uses its own members calls Shutdown() first in its destructor,
// so that no handler runs while those members are destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/error.h"

namespace zelt::platform {
class HiResBackend;
class MainThread;
}  // namespace zelt::platform

namespace zelt::timing {

// The timer could not be created (the timer stays closed).
class EHiResTimer : public DriverError {
 public:
  using DriverError::DriverError;
};

inline constexpr const char* kHiResEndEventText =
    "THiResTimer-> Unable to create an End event timer : Out of resources!";
inline constexpr const char* kHiResTimerText =
    "THiResTimer-> Unable to create a timer: Out of resources!";

class HiResTimer {
 public:
  using Handler = std::function<void(HiResTimer& sender)>;

  // `mainThread` tells which thread may pump messages while it waits for a worker.
  HiResTimer(platform::MainThread& mainThread, platform::HiResBackend& backend);
  virtual ~HiResTimer();
  HiResTimer(const HiResTimer&) = delete;
  HiResTimer& operator=(const HiResTimer&) = delete;

  // The setters do nothing when the value is unchanged; otherwise they store it and reopen the
  // timer, raising EHiResTimer when it cannot be opened, or a range error for a negative
  // Resolution of an enabled timer with a positive Interval.
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Milliseconds between ticks (1000 at creation); <= 0 never ticks.
  int32_t Interval() const;
  void SetInterval(int32_t intervalMs);
  // Requested accuracy in milliseconds (100 at creation), handed to the Windows multimedia
  // timer; the Linux backend is as accurate as the scheduler allows whatever the value.
  int32_t Resolution() const;
  void SetResolution(int32_t resolutionMs);

  // The next opening's first tick comes `firstTickUs` (> 0) microseconds after it instead of one
  // Interval, timed from the high-resolution clock (where the backend can; else as Interval).
  // Kept until an opening uses it; no reopening by itself.
  void SetFirstTick(int64_t firstTickUs);

  // Takes effect at the next tick without a restart. An empty handler first disables the timer.
  void SetOnTimer(Handler handler);
  bool HasOnTimer() const;

  // Disables the timer for good: stops the ticks and waits for every worker but the caller's
  // own; later changes store their values but never open it again. Errors are swallowed.
  void Shutdown() noexcept;
  // Disables the timer for good without waiting: stops the ticks, tells every worker to end and
  // lets it go (detached). For the library's unload under the system's loader lock, where a
  // worker's thread cannot end while the unload waits for it. After it the timer can be
  // destroyed without waiting either.
  void Abandon() noexcept;

 private:
  struct WorkerShared;
  struct Worker {
    std::shared_ptr<WorkerShared> shared;
    std::thread thread;
  };

  // Called with lock_ held through `guard`, after the new setting was stored: closes and
  // reopens, releases the lock, then waits for the closed workers.
  void UpdateTimer(std::unique_lock<std::mutex>& guard);
  void CloseTimer(std::vector<Worker>& toJoin);
  void OpenTimer();
  void JoinWorkers(std::vector<Worker>& workers) noexcept;
  Handler CurrentHandler(const WorkerShared& shared) const;
  static void WorkerBody(std::shared_ptr<WorkerShared> shared, HiResTimer* owner,
                         platform::HiResBackend* backend);

  platform::MainThread& mainThread_;
  platform::HiResBackend& backend_;

  mutable std::mutex lock_;  // guards everything below
  int32_t interval_ = 1000;
  int32_t resolution_ = 100;
  int64_t firstTickUs_ = 0;  // 0: the first tick one interval after the opening
  bool enabled_ = false;
  bool shutDown_ = false;
  Handler onTimer_;
  std::unique_ptr<Worker> current_;  // the open timer's worker; null when closed
  std::vector<Worker> retired_;      // workers that closed themselves, maybe still in a handler
};

}  // namespace zelt::timing
