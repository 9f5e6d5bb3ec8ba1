#include "timing/hires_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>

#include "platform/hires_backend.h"
#include "platform/main_thread.h"

namespace zelt::timing {

// What one opening's worker and the timer share. It outlives whichever of them ends first, so
// neither ever uses a released ticker or end signal.
struct HiResTimer::WorkerShared {
  std::shared_ptr<platform::HiResTicker> ticker;  // set before the worker starts
  bool stop = false;                              // guarded by the owner's lock_

  std::mutex endLock;
  std::condition_variable endSignal;
  bool ended = false;  // guarded by endLock: the worker's last act

  void SignalEnded() {
    {
      std::lock_guard<std::mutex> guard(endLock);
      ended = true;
    }
    endSignal.notify_all();
  }

  bool Ended() {
    std::lock_guard<std::mutex> guard(endLock);
    return ended;
  }

  bool WaitEnded(std::chrono::milliseconds slice) {
    std::unique_lock<std::mutex> guard(endLock);
    return endSignal.wait_for(guard, slice, [this] { return ended; });
  }
};

HiResTimer::HiResTimer(platform::MainThread& mainThread, platform::HiResBackend& backend)
    : mainThread_(mainThread), backend_(backend) {}

HiResTimer::~HiResTimer() {
  Shutdown();
  // Left only when destroyed from its own handler: that worker ends without touching the timer.
  for (Worker& worker : retired_) {
    if (worker.thread.joinable()) worker.thread.detach();
  }
}

bool HiResTimer::Enabled() const {
  std::lock_guard<std::mutex> guard(lock_);
  return enabled_;
}

void HiResTimer::SetEnabled(bool enabled) {
  std::unique_lock<std::mutex> guard(lock_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  UpdateTimer(guard);
}

int32_t HiResTimer::Interval() const {
  std::lock_guard<std::mutex> guard(lock_);
  return interval_;
}

void HiResTimer::SetInterval(int32_t intervalMs) {
  std::unique_lock<std::mutex> guard(lock_);
  if (interval_ == intervalMs) return;
  interval_ = intervalMs;
  UpdateTimer(guard);
}

void HiResTimer::SetFirstTick(int64_t firstTickUs) {
  std::lock_guard<std::mutex> guard(lock_);
  firstTickUs_ = firstTickUs;
}

int32_t HiResTimer::Resolution() const {
  std::lock_guard<std::mutex> guard(lock_);
  return resolution_;
}

void HiResTimer::SetResolution(int32_t resolutionMs) {
  std::unique_lock<std::mutex> guard(lock_);
  if (resolution_ == resolutionMs) return;
  resolution_ = resolutionMs;
  UpdateTimer(guard);
}

void HiResTimer::SetOnTimer(Handler handler) {
  if (!handler) SetEnabled(false);
  std::lock_guard<std::mutex> guard(lock_);
  std::swap(onTimer_, handler);  // the old handler is released after the lock
}

bool HiResTimer::HasOnTimer() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<bool>(onTimer_);
}

void HiResTimer::Shutdown() noexcept {
  std::vector<Worker> toJoin;
  try {
    std::lock_guard<std::mutex> guard(lock_);
    shutDown_ = true;
    enabled_ = false;
    toJoin.reserve(retired_.size() + 1);
    CloseTimer(toJoin);
    // Also the workers that closed themselves and may still be in their handler; the caller's
    // own worker stays listed, for a later Shutdown on another thread to wait for.
    const std::thread::id caller = std::this_thread::get_id();
    for (auto it = retired_.begin(); it != retired_.end();) {
      if (it->thread.get_id() != caller) {
        toJoin.push_back(std::move(*it));
        it = retired_.erase(it);
      } else {
        ++it;
      }
    }
  } catch (...) {
    // Closing never raises.
  }
  JoinWorkers(toJoin);
}

void HiResTimer::Abandon() noexcept {
  try {
    std::lock_guard<std::mutex> guard(lock_);
    shutDown_ = true;
    enabled_ = false;
    std::vector<Worker> closed;
    closed.reserve(retired_.size() + 1);
    CloseTimer(closed);
    for (Worker& worker : retired_) closed.push_back(std::move(worker));
    retired_.clear();
    // Told to stop, a worker never touches the timer again: it may outlive it.
    for (Worker& worker : closed)
      if (worker.thread.joinable()) worker.thread.detach();
  } catch (...) {
    // Abandoning never raises.
  }
}

void HiResTimer::UpdateTimer(std::unique_lock<std::mutex>& guard) {
  std::vector<Worker> toJoin;
  toJoin.reserve(retired_.size() + 1);
  CloseTimer(toJoin);
  std::exception_ptr error;
  try {
    OpenTimer();
  } catch (...) {
    error = std::current_exception();
  }
  guard.unlock();
  JoinWorkers(toJoin);
  if (error) std::rethrow_exception(error);
}

void HiResTimer::CloseTimer(std::vector<Worker>& toJoin) {
  const std::thread::id caller = std::this_thread::get_id();
  if (current_) {
    current_->shared->stop = true;
    current_->shared->ticker->Stop();
    // A handler closing its own timer cannot wait for itself; it is joined later.
    if (current_->thread.get_id() == caller) {
      retired_.push_back(std::move(*current_));  // capacity reserved when it was opened
    } else {
      toJoin.push_back(std::move(*current_));
    }
    current_.reset();
  }
  // Self-closed workers that have finished can be joined at once.
  for (auto it = retired_.begin(); it != retired_.end();) {
    if (it->thread.get_id() != caller && it->shared->Ended()) {
      toJoin.push_back(std::move(*it));
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

void HiResTimer::OpenTimer() {
  if (shutDown_ || interval_ <= 0 || !enabled_ || !onTimer_) return;
  if (resolution_ < 0) RaiseRangeError();
  std::shared_ptr<WorkerShared> shared;
  try {
    shared = std::make_shared<WorkerShared>();
  } catch (...) {
    throw EHiResTimer(kHiResEndEventText);
  }
  std::unique_ptr<Worker> worker;
  try {
    retired_.reserve(retired_.size() + 1);  // so that closing itself never allocates
    worker = std::make_unique<Worker>();
    const int64_t firstTickUs = firstTickUs_;
    shared->ticker = firstTickUs > 0 ? backend_.StartAt(firstTickUs, interval_, resolution_)
                                     : backend_.Start(interval_, resolution_);
    firstTickUs_ = 0;
  } catch (...) {
    shared->ticker.reset();
  }
  if (!shared->ticker) throw EHiResTimer(kHiResTimerText);
  try {
    worker->thread = std::thread(&HiResTimer::WorkerBody, shared, this, &backend_);
  } catch (...) {
    shared->ticker->Stop();
    throw EHiResTimer(kHiResTimerText);
  }
  worker->shared = std::move(shared);
  current_ = std::move(worker);
}

void HiResTimer::JoinWorkers(std::vector<Worker>& workers) noexcept {
  using namespace std::chrono_literals;
  for (Worker& worker : workers) {
    try {
      // The user interface stays alive while the worker finishes its handler.
      if (mainThread_.IsMainThread()) {
        while (!worker.shared->WaitEnded(200ms)) mainThread_.PumpMessages();
      }
      worker.thread.join();
    } catch (...) {
      if (worker.thread.joinable()) worker.thread.detach();
    }
  }
  workers.clear();
}

HiResTimer::Handler HiResTimer::CurrentHandler(const WorkerShared& shared) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (shared.stop) return {};  // closed: no handler starts after the closer left the lock
  return onTimer_;
}

void HiResTimer::WorkerBody(std::shared_ptr<WorkerShared> shared, HiResTimer* owner,
                            platform::HiResBackend* backend) {
  try {
    backend->PrepareWorkerThread();
    // Once stopped, the owner may be gone: WaitTick is the last thing looked at.
    while (shared->ticker->WaitTick()) {
      const Handler handler = owner->CurrentHandler(*shared);
      if (!handler) continue;
      try {
        handler(*owner);
      } catch (...) {
        // Dropped: the timer keeps ticking.
      }
    }
  } catch (...) {
    // The end is signalled whatever happened.
  }
  shared->SignalEnded();
}

}  // namespace zelt::timing
