/*
 * A worker thread blocks in a ManualTicker's WaitTick until Fire sets the pending flag or Stop
 * sets the stopped flag. Several Fires before one wait collapse into a single tick. The backend's
 * Start and StartAt each create a ticker and keep it, unless SetFailing made them return null.
 * FiringEveryTicker runs a thread that fires every ticker not yet stopped until it is destroyed.
 */
#include "support/manual_hires_backend.h"

namespace zelt::test {

bool ManualTicker::WaitTick() {
  std::unique_lock<std::mutex> guard(lock_);
  // Stop wins over a pending tick: once stopped, WaitTick returns false even if Fire came first.
  wake_.wait(guard, [this] { return pending_ || stopped_; });
  if (stopped_) {
    // Only a worker leaving here sets released_; Stop by itself does not.
    released_ = true;
    return false;
  }
  pending_ = false;
  return true;
}

void ManualTicker::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopped_ = true;
  }
  // Notifies after the lock is released, so a woken worker does not block at once on lock_.
  wake_.notify_all();
}

void ManualTicker::Fire() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    pending_ = true;
  }
  wake_.notify_all();
}

bool ManualTicker::Stopped() const {
  std::lock_guard<std::mutex> guard(lock_);
  return stopped_;
}

bool ManualTicker::Released() const {
  std::lock_guard<std::mutex> guard(lock_);
  return released_;
}

std::shared_ptr<platform::HiResTicker> ManualHiResBackend::Start(int32_t intervalMs,
                                                                 int32_t resolutionMs) {
  // Start is StartAt with firstTickUs 0, which the ticker reads as one interval.
  return StartAt(0, intervalMs, resolutionMs);
}

std::shared_ptr<platform::HiResTicker> ManualHiResBackend::StartAt(int64_t firstTickUs,
                                                                   int32_t intervalMs,
                                                                   int32_t resolutionMs) {
  std::lock_guard<std::mutex> guard(lock_);
  // While failing, nothing is recorded, so Tickers and Latest show successful openings only.
  if (failing_) return nullptr;
  auto ticker = std::make_shared<ManualTicker>(intervalMs, resolutionMs, firstTickUs);
  tickers_.push_back(ticker);
  return ticker;
}

void ManualHiResBackend::PrepareWorkerThread() {
  std::lock_guard<std::mutex> guard(lock_);
  ++workerThreads_;
}

void ManualHiResBackend::SetFailing(bool failing) {
  std::lock_guard<std::mutex> guard(lock_);
  failing_ = failing;
}

std::vector<std::shared_ptr<ManualTicker>> ManualHiResBackend::Tickers() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tickers_;
}

std::shared_ptr<ManualTicker> ManualHiResBackend::Latest() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tickers_.empty() ? nullptr : tickers_.back();
}

int ManualHiResBackend::WorkerThreads() const {
  std::lock_guard<std::mutex> guard(lock_);
  return workerThreads_;
}

// Each pass copies the ticker list under the backend's lock, so tickers opened later are fired
// too. The backend must outlive this object.
FiringEveryTicker::FiringEveryTicker(const ManualHiResBackend& backend)
    : thread_([this, &backend] {
        while (!done_.load()) {
          for (const auto& ticker : backend.Tickers())
            if (!ticker->Stopped()) ticker->Fire();
          std::this_thread::yield();
        }
      }) {}

// done_ must be set before the join, or the loop never ends.
FiringEveryTicker::~FiringEveryTicker() {
  done_ = true;
  thread_.join();
}

}  // namespace zelt::test
