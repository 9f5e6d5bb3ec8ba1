// Seams for the benchmarks that time what the driver does on the real system: a serial-port
// decorator that records the start and end of every flush, write and read (with the bytes),
// and a high-resolution backend decorator that records when each timer opening asked for its
// first tick and when the tick came. Times are steady-clock nanoseconds. Thread-safe.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hires_backend.h"
#include "platform/serial_port.h"

namespace zelt::bench {

// Steady-clock nanoseconds since that clock's epoch; only the difference between two stamps means
// anything.
inline int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The value at fraction p (0..1) of the sorted values; 0 for none.
inline double Percentile(std::vector<double> values, double p) {
  // The vector is taken by value, so sorting here leaves the caller's order alone.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank, rounded half up by adding 0.5 before truncation: with five values p = 0.5 gives
  // 2.5, index 2 (the median), and p = 0.9 gives 4.1, index 4 (the largest).
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

// Forwards every call to the wrapped port set, which must outlive this object; only Purge,
// FlushOutput, Write and Read are timed and recorded, the others pass straight through.
class TimedSerialPorts final : public platform::SerialPorts {
 public:
  enum class Kind { Flush, Purge, Write, Read };
  struct Call {
    Kind kind;
    int64_t beginNs;
    int64_t endNs;
    std::vector<uint8_t> bytes;  // written, or read
    // The count passed to Write or Read, while bytes holds only the `done` bytes moved, so a short
    // transfer shows as bytes.size() < asked.
    uint32_t asked;
  };

  explicit TimedSerialPorts(platform::SerialPorts& inner) : inner_(inner) {}

  // Hands over the calls recorded so far and forgets them.
  std::vector<Call> Take() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Call> calls;
    // Swapping under the lock leaves an empty list, so a concurrent Record lands in this batch or
    // the next.
    calls.swap(calls_);
    return calls;
  }

  void ListPorts(std::vector<std::string>& names) override { inner_.ListPorts(names); }
  platform::SerialHandle Open(const std::string& name) override { return inner_.Open(name); }
  platform::OpenError LastOpenError() const override { return inner_.LastOpenError(); }
  void Close(platform::SerialHandle handle) override { inner_.Close(handle); }
  bool GetLineConfig(platform::SerialHandle handle, platform::LineConfig& config) override {
    return inner_.GetLineConfig(handle, config);
  }
  bool SetLineConfig(platform::SerialHandle handle, const platform::LineConfig& config) override {
    return inner_.SetLineConfig(handle, config);
  }
  bool WatchReceivedCharacters(platform::SerialHandle handle) override {
    return inner_.WatchReceivedCharacters(handle);
  }
  bool SetTimeouts(platform::SerialHandle handle, const platform::PortTimeouts& t) override {
    return inner_.SetTimeouts(handle, t);
  }
  bool Purge(platform::SerialHandle handle) override {
    // The start is taken before and the end after the inner call, and Record locks only
    // afterwards, so waiting on the lock never falls inside the measured interval.
    const int64_t begin = SteadyNs();
    const bool ok = inner_.Purge(handle);
    Record({Kind::Purge, begin, SteadyNs(), {}, 0});
    return ok;
  }
  bool FlushOutput(platform::SerialHandle handle) override {
    const int64_t begin = SteadyNs();
    const bool ok = inner_.FlushOutput(handle);
    Record({Kind::Flush, begin, SteadyNs(), {}, 0});
    return ok;
  }
  bool Write(platform::SerialHandle handle, const uint8_t* bytes, uint32_t count,
             uint32_t& done) override {
    const int64_t begin = SteadyNs();
    const bool ok = inner_.Write(handle, bytes, count, done);
    // Recorded whether or not the write succeeded; only the first `done` bytes of the caller's
    // buffer are copied.
    Record({Kind::Write, begin, SteadyNs(), {bytes, bytes + done}, count});
    return ok;
  }
  bool Read(platform::SerialHandle handle, uint8_t* bytes, uint32_t count,
            uint32_t& done) override {
    const int64_t begin = SteadyNs();
    const bool ok = inner_.Read(handle, bytes, count, done);
    Record({Kind::Read, begin, SteadyNs(), {bytes, bytes + done}, count});
    return ok;
  }
  uint32_t InputWaiting(platform::SerialHandle handle) override {
    return inner_.InputWaiting(handle);
  }

 private:
  void Record(Call call) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(std::move(call));
  }

  platform::SerialPorts& inner_;
  std::mutex lock_;
  std::vector<Call> calls_;
};

// Wraps each successful timer opening so that its first successful WaitTick stamps the shared
// Opening; the backend's mutex guards those records and is shared by reference with every Ticker,
// so the backend must outlive them.
class TimedHiResBackend final : public platform::HiResBackend {
 public:
  struct Opening {
    int64_t startNs;  // when the opening was asked for
    int32_t intervalMs;
    int64_t firstTickUs;      // the first tick asked for, after startNs
    int64_t firstTickNs = 0;  // when the worker got the first tick (0: none)
  };

  explicit TimedHiResBackend(platform::HiResBackend& inner) : inner_(inner) {}

  std::vector<Opening> Take() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Opening> openings;
    // Copies each Opening by value and drops the pointers; a live Ticker still holds its Opening,
    // so a first tick after Take is lost.
    for (const auto& o : openings_) openings.push_back(*o);
    openings_.clear();
    return openings;
  }

  std::shared_ptr<platform::HiResTicker> Start(int32_t intervalMs, int32_t resolutionMs) override {
    // A plain start asks for the first tick one interval away: 20 ms gives firstTickUs 20000.
    return StartAt(int64_t{intervalMs} * 1000, intervalMs, resolutionMs);
  }
  std::shared_ptr<platform::HiResTicker> StartAt(int64_t firstTickUs, int32_t intervalMs,
                                                 int32_t resolutionMs) override {
    // startNs is stamped before the inner StartAt, so its setup time counts in the delay to the
    // first tick.
    auto opening = std::make_shared<Opening>(Opening{SteadyNs(), intervalMs, firstTickUs});
    auto inner = inner_.StartAt(firstTickUs, intervalMs, resolutionMs);
    if (!inner) return nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      openings_.push_back(opening);
    }
    return std::make_shared<Ticker>(std::move(inner), std::move(opening), lock_);
  }
  void PrepareWorkerThread() override { inner_.PrepareWorkerThread(); }

 private:
  class Ticker final : public platform::HiResTicker {
   public:
    Ticker(std::shared_ptr<platform::HiResTicker> inner, std::shared_ptr<Opening> opening,
           std::mutex& lock)
        : inner_(std::move(inner)), opening_(std::move(opening)), lock_(lock) {}
    bool WaitTick() override {
      const bool ticked = inner_->WaitTick();
      if (ticked) {
        // The time is read before locking, so contention does not delay the stamp; only the first
        // tick is kept.
        const int64_t now = SteadyNs();
        std::lock_guard<std::mutex> guard(lock_);
        if (opening_->firstTickNs == 0) opening_->firstTickNs = now;
      }
      return ticked;
    }
    void Stop() override { inner_->Stop(); }

   private:
    std::shared_ptr<platform::HiResTicker> inner_;
    std::shared_ptr<Opening> opening_;
    std::mutex& lock_;
  };

  platform::HiResBackend& inner_;
  std::mutex lock_;
  std::vector<std::shared_ptr<Opening>> openings_;
};

}  // namespace zelt::bench
