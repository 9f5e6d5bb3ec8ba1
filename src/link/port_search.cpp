#include "link/port_search.h"

#include <chrono>
#include <utility>

#include "common/format.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/orders.h"
#include "link/synchronised_calls.h"
#include "platform/clock.h"

namespace zelt::link {
namespace {

constexpr const char* kPlace = "TFinderComThread";
constexpr uint8_t kReadyReply = 1;
constexpr std::chrono::milliseconds kJoinPoll{20};

// Opens port n, probes it unless the search was cancelled meanwhile, and closes it. `opened`
// tells whether the port opened (and took its line settings).
bool TryPort(PortExchange& link, int n, uint32_t writeTimeoutMs, const std::atomic<bool>& cancel,
             bool& opened) {
  opened = false;
  bool found = false;
  try {
    ScopedPort port(link);
    opened = port.Open(n);
    if (opened && !cancel.load())
      found = ProbeController(link, port.handle(), writeTimeoutMs, cancel);
  } catch (...) {
    link.log().LogException(kPlace);
  }
  link.log().LogLine(kPlace, Format(!opened ? "COM %d cannot be opened"
                                    : found ? "COM %d : ZELT32 found"
                                            : "COM %d : no ZELT32",
                                    n));
  return found;
}

}  // namespace

bool ProbeController(PortExchange& link, SerialHandle handle, uint32_t writeTimeoutMs,
                     const std::atomic<bool>& cancel) {
  link.SetPortTimeouts(handle, kProbeReadTimeoutMs, writeTimeoutMs);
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
  PortSearchResult result;
  bool opened = false;
  portSearched(firstPort);
  if (TryPort(link, firstPort, writeTimeoutMs, cancel, opened)) return {true, firstPort};
  for (const std::string& entry : ports) {
    if (cancel.load()) break;
    int64_t n = -1;
    if (!ParseInt64(entry, n) || n < 0 || n > 255) {
      // One odd name in the port list must not hide the ports after it.
      link.log().LogLine(kPlace, "Not a COM port number: '" + entry + "', skipped");
      continue;
    }
    if (n == firstPort) continue;
    const auto port = static_cast<uint8_t>(n);
    portSearched(port);
    if (TryPort(link, port, writeTimeoutMs, cancel, opened)) return {true, port};
    if (!opened) link.clock().Sleep(kPortMissingPauseMs);
    link.clock().Sleep(kNextPortPauseMs);
  }
  return result;
}

TFinderComThread::TFinderComThread(PortExchange& link, std::vector<std::string> TmpPorts,
                                   uint8_t firstPort, uint32_t writeTimeoutMs,
                                   SynchronisedCalls& calls)
    : FNumCOM(firstPort),
      link_(link),
      tmpPorts_(std::move(TmpPorts)),
      writeTimeoutMs_(writeTimeoutMs),
      calls_(calls) {}

TFinderComThread::~TFinderComThread() {
  if (!thread_.joinable()) return;
  Terminate();
  while (!Finished()) calls_.RunPending(kJoinPoll);
  thread_.join();
}

void TFinderComThread::Start(std::function<void()> updateComSearched,
                             std::function<void()> onTerminate) {
  if (thread_.joinable()) return;
  thread_ = std::thread([this, update = std::move(updateComSearched),
                         end = std::move(onTerminate)] { Execute(update, end); });
}

void TFinderComThread::Execute(const std::function<void()>& updateComSearched,
                               const std::function<void()>& onTerminate) {
  ComFoundNum = 0;
  try {
    const PortSearchResult result =
        SearchPorts(link_, tmpPorts_, FNumCOM, writeTimeoutMs_, terminated_, [&](uint8_t port) {
          FNumCOM = port;
          calls_.Synchronize(updateComSearched);
        });
    Found_ZELT = result.found;
    ComFoundNum = result.port;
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
