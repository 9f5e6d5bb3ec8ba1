#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/hires_backend.h"

namespace zelt::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kWorkerNice = -10;

// Absolute deadlines on the steady clock: deadline k is first + (k - 1) × interval, so lateness of
// one tick never shifts the next. The requested resolution has no counterpart here: the wait
// ends as close to the deadline as the scheduler allows.
class SteadyTicker final : public HiResTicker {
 public:
  SteadyTicker(std::chrono::microseconds firstTick, int32_t intervalMs)
      : interval_(std::chrono::milliseconds(intervalMs)), next_(SteadyClock::now() + firstTick) {}

  bool WaitTick() override {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopped_) {
      const SteadyClock::time_point now = SteadyClock::now();
      if (now >= next_) {
        // Every deadline already passed folds into this one tick.
        next_ += ((now - next_) / interval_ + 1) * interval_;
        return true;
      }
      wake_.wait_until(guard, next_);
    }
    return false;
  }

  void Stop() override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopped_ = true;
    }
    wake_.notify_all();
  }

 private:
  const SteadyClock::duration interval_;
  std::mutex lock_;  // guards next_ and stopped_
  std::condition_variable wake_;
  SteadyClock::time_point next_;
  bool stopped_ = false;
};

class PosixHiResBackend final : public HiResBackend {
 public:
  std::shared_ptr<HiResTicker> Start(int32_t intervalMs, int32_t /*resolutionMs*/) override {
    return std::make_shared<SteadyTicker>(std::chrono::milliseconds(intervalMs), intervalMs);
  }
  std::shared_ptr<HiResTicker> StartAt(int64_t firstTickUs, int32_t intervalMs,
                                       int32_t /*resolutionMs*/) override {
    return std::make_shared<SteadyTicker>(std::chrono::microseconds(firstTickUs), intervalMs);
  }

  // Like THREAD_PRIORITY_HIGHEST: a higher priority than the host's threads, asked for this
  // thread alone. Without the privilege (most users) the worker keeps the normal priority.
  void PrepareWorkerThread() override {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
  }
};

}  // namespace

HiResBackend& SystemHiResBackend() {
  static PosixHiResBackend backend;
  return backend;
}

}  // namespace zelt::platform
