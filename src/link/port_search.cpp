#include "link/port_search.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "common/format.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/orders.h"
#include "link/stoppable_port.h"
#include "link/synchronised_calls.h"

namespace zelt::link {
namespace {

constexpr const char* kPlace = "TFinderComThread";
constexpr uint8_t kReadyReply = 1;
constexpr std::chrono::milliseconds kJoinPoll{20};
// How often the search, waiting for a verdict, looks at the cancel flag.
constexpr std::chrono::milliseconds kCancelPoll{20};

enum class Verdict { Pending, Found, NotFound };

// Opens port n on its own exchange, probes it unless the search is stopped meanwhile, and
// closes it.
bool TryPort(PortExchange& link, int n, uint32_t writeTimeoutMs, const std::atomic<bool>& cancel,
             const std::function<bool()>& stopped) {
  StoppablePorts ports(link.ports(), stopped);
  PortExchange own(ports, link.clock(), link.log(), link.settings());
  bool opened = false;
  bool found = false;
  try {
    ScopedPort port(own);
    opened = port.Open(n);
    if (opened && !stopped()) found = ProbeController(own, port.handle(), writeTimeoutMs, cancel);
  } catch (...) {
    link.log().LogException(kPlace);
  }
  link.log().LogLine(kPlace, Format(!opened ? "COM %d cannot be opened"
                                    : found ? "COM %d : ZELT32 found"
                                            : "COM %d : no ZELT32",
                                    n));
  return found;
}

// The ports in search order: the first port, then the list without it and without entries
// that are not port numbers.
std::vector<uint8_t> SearchOrder(Log& log, std::span<const std::string> ports, uint8_t firstPort) {
  std::vector<uint8_t> order{firstPort};
  for (const std::string& entry : ports) {
    int64_t n = -1;
    if (!ParseInt64(entry, n) || n < 0 || n > 255) {
      // One odd name in the port list must not hide the ports after it.
      log.LogLine(kPlace, "Not a COM port number: '" + entry + "', skipped");
      continue;
    }
    if (n != firstPort) order.push_back(static_cast<uint8_t>(n));
  }
  return order;
}

// The probes of one search: workers take the ports in search order and post each verdict.
// Stopping (the search decided, or cancelled) cuts the probes under way; the destructor waits
// for every worker, so no port stays open after the search.
class Probes {
 public:
  Probes(PortExchange& link, std::vector<uint8_t> order, uint32_t writeTimeoutMs,
         const std::atomic<bool>& cancel)
      : link_(link),
        order_(std::move(order)),
        writeTimeoutMs_(writeTimeoutMs),
        cancel_(cancel),
        verdicts_(order_.size(), Verdict::Pending) {
    const size_t workers = std::min<size_t>(order_.size(), kMaxConcurrentProbes);
    try {
      for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  ~Probes() { Stop(); }
  Probes(const Probes&) = delete;
  Probes& operator=(const Probes&) = delete;

  // Waits for the verdict on the port at `index` of the search order; Pending when the search
  // was cancelled first.
  Verdict WaitVerdict(size_t index) {
    std::unique_lock<std::mutex> guard(lock_);
    while (verdicts_[index] == Verdict::Pending && !cancel_.load())
      posted_.wait_for(guard, kCancelPoll);
    return verdicts_[index];
  }

  void Stop() {
    over_.store(true);
    for (std::thread& worker : workers_)
      if (worker.joinable()) worker.join();
  }

 private:
  bool Stopped() const { return over_.load() || cancel_.load(); }

  void Work() {
    for (size_t i = next_++; i < order_.size() && !Stopped(); i = next_++) {
      const bool found =
          TryPort(link_, order_[i], writeTimeoutMs_, cancel_, [this] { return Stopped(); });
      {
        std::lock_guard<std::mutex> guard(lock_);
        // A probe cut short proves nothing: its port stays undecided.
        verdicts_[i] = found ? Verdict::Found : Stopped() ? Verdict::Pending : Verdict::NotFound;
      }
      posted_.notify_all();
    }
  }

  PortExchange& link_;
  const std::vector<uint8_t> order_;
  const uint32_t writeTimeoutMs_;
  const std::atomic<bool>& cancel_;
  std::atomic<bool> over_{false};
  std::atomic<size_t> next_{0};
  std::mutex lock_;  // guards verdicts_
  std::condition_variable posted_;
  std::vector<Verdict> verdicts_;
  std::vector<std::thread> workers_;
};

}  // namespace

bool ProbeController(PortExchange& link, SerialHandle handle, uint32_t writeTimeoutMs,
                     const std::atomic<bool>& cancel) {
  const uint32_t listenMs = std::max<uint32_t>(kProbeListenMs, link.settings().readTimeoutMs);
  link.SetPortTimeouts(handle, ProbeAttemptMs(listenMs), writeTimeoutMs);
  for (int i = 0; i < kProbeExchanges && !cancel.load(); ++i) {
    if (const auto status = RawOrder(link, handle, kAlphaAxis, StatusQuery, 1))
      return *status == kReadyReply;
  }
  return false;
}

PortSearchResult SearchPorts(PortExchange& link, std::span<const std::string> ports,
                             uint8_t firstPort, uint32_t writeTimeoutMs,
                             const std::atomic<bool>& cancel,
                             const std::function<void(uint8_t port)>& portSearched) {
  const std::vector<uint8_t> order = SearchOrder(link.log(), ports, firstPort);
  Probes probes(link, order, writeTimeoutMs, cancel);
  for (size_t i = 0; i < order.size(); ++i) {
    // A cancel stops at the port waited for: later verdicts, even found ones, are not taken.
    if (i > 0 && cancel.load()) break;
    portSearched(order[i]);
    const Verdict verdict = probes.WaitVerdict(i);
    if (verdict == Verdict::Found) return {true, order[i]};
    if (verdict == Verdict::Pending) break;  // cancelled
  }
  return {};
}
PortSearchThread::PortSearchThread(PortExchange& link, std::vector<std::string> TmpPorts,
                                   uint8_t firstPort, uint32_t writeTimeoutMs,
                                   SynchronisedCalls& calls)
    : portInProbe(firstPort),
      link_(link),
      tmpPorts_(std::move(TmpPorts)),
      writeTimeoutMs_(writeTimeoutMs),
      calls_(calls) {}

PortSearchThread::~PortSearchThread() {
  if (!thread_.joinable()) return;
  Terminate();
  while (!Finished()) calls_.RunPending(kJoinPoll);
  thread_.join();
}

void PortSearchThread::Start(std::function<void()> updateComSearched,
                             std::function<void()> onTerminate) {
  if (thread_.joinable()) return;
  thread_ = std::thread([this, update = std::move(updateComSearched),
                         end = std::move(onTerminate)] { Execute(update, end); });
}

void PortSearchThread::Execute(const std::function<void()>& updateComSearched,
                               const std::function<void()>& onTerminate) {
  foundPort = 0;
  try {
    const PortSearchResult result =
        SearchPorts(link_, tmpPorts_, portInProbe, writeTimeoutMs_, terminated_, [&](uint8_t port) {
          portInProbe = port;
          calls_.Synchronize(updateComSearched);
        });
    ControllerFound = result.found;
    foundPort = result.port;
  } catch (...) {
    link_.log().LogException(kPlace);
  }
  try {
    calls_.Synchronize(onTerminate);
  } catch (...) {
    link_.log().LogException(kPlace);
  }
  finished_.store(true);
}

}  // namespace zelt::link
