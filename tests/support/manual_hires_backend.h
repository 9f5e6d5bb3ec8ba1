// A high-resolution timer backend whose ticks the test fires by hand, so HiResTimer's logic is
// tested without the real clock. It records every opening and counts the worker threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/hires_backend.h"

namespace zelt::test {

class ManualTicker : public platform::HiResTicker {
 public:
  ManualTicker(int32_t intervalMs, int32_t resolutionMs, int64_t firstTickUs = 0)
      : intervalMs(intervalMs), resolutionMs(resolutionMs), firstTickUs(firstTickUs) {}

  bool WaitTick() override;
  void Stop() override;

  // One tick. Like an auto-reset event, ticks fired before the worker waits count as one.
  void Fire();
  bool Stopped() const;
  // True once a worker saw the stop and left its wait for good.
  bool Released() const;

  const int32_t intervalMs;
  const int32_t resolutionMs;
  const int64_t firstTickUs;  // the first tick asked for (StartAt), 0: one interval

 private:
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool pending_ = false;
  bool stopped_ = false;
  bool released_ = false;
};

class ManualHiResBackend : public platform::HiResBackend {
 public:
  std::shared_ptr<platform::HiResTicker> Start(int32_t intervalMs, int32_t resolutionMs) override;
  std::shared_ptr<platform::HiResTicker> StartAt(int64_t firstTickUs, int32_t intervalMs,
                                                 int32_t resolutionMs) override;
  void PrepareWorkerThread() override;

  // Makes the following Start calls fail as a system out of timers does.
  void SetFailing(bool failing);
  // The tickers of every opening, oldest first.
  std::vector<std::shared_ptr<ManualTicker>> Tickers() const;
  std::shared_ptr<ManualTicker> Latest() const;
  int WorkerThreads() const;

 private:
  mutable std::mutex lock_;
  bool failing_ = false;
  std::vector<std::shared_ptr<ManualTicker>> tickers_;
  int workerThreads_ = 0;
};

// Ends every running timer as soon as it can, as the timers' own deadlines would: a thread fires
// each ticker not stopped until this is destroyed.
class FiringEveryTicker {
 public:
  explicit FiringEveryTicker(const ManualHiResBackend& backend);
  ~FiringEveryTicker();
  FiringEveryTicker(const FiringEveryTicker&) = delete;
  FiringEveryTicker& operator=(const FiringEveryTicker&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace zelt::test
