// The search for the controller on the machine's COM ports: the probe of one port, the search
// over a port list, and PortSearchThread, the worker thread that runs the search for the search
// window (setup/search_window.h).
//
// Only the Alpha axis (address 0xE0) is probed: a port holds the controller when that axis
// answers the status order with 1 (ready). Each port is opened, probed and closed by a probe of
// its own, on its own handle and its own exchange (a port held open elsewhere does not open and
// counts as absent). The probes run at the same time, up to kMaxConcurrentProbes of them, and
// the search takes what a search of one port after another would take: the first port in
// search order that answers as a controller, waiting for the ports before it to be decided.
//
// Bounds: a port that does not open is decided at once; a port that answers anything is decided
// at its first answer; a silent port listens kProbeExchanges status exchanges of three attempts,
// nine orders in all, for at least the longer of kProbeListenMs and the link's read time-out from
// its first order: a controller whose reply takes as long as the configured-port path waits for
// is found too. So a machine of silent ports costs about one probe in all, not one per port. A
// cancel, and the decision, cut every probe under way within one read slice
// (link/stoppable_port.h): nothing more is written after them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/port_exchange.h"

namespace zelt::link {

class SynchronisedCalls;

// A silent port is listened to this long at least (ms) from its first status order: the
// controller's own read time-out, which a controller behind a slow converter may need whole.
inline constexpr uint32_t kProbeListenMs = 3000;
// Status exchanges of one probe, each of up to three attempts; the listening time is shared
// among the attempts.
inline constexpr int kProbeExchanges = 3;
inline constexpr int kProbeAttempts = 3 * kProbeExchanges;
// Probes running at once at most; the next port's probe starts when one ends.
inline constexpr int kMaxConcurrentProbes = 16;

// The read time-out of one probe attempt (ms), so that the attempts of a silent port together
// listen at least `listenMs`.
constexpr uint32_t ProbeAttemptMs(uint32_t listenMs) {
  return (listenMs + kProbeAttempts - 1) / kProbeAttempts;
}

struct PortSearchResult {
  bool found = false;
  uint8_t port = 0;  // the port on which the controller answered, 0 when none did
};

// Sets the time-outs of the open port (read ProbeAttemptMs of the longer of kProbeListenMs and
// the link's read time-out, write writeTimeoutMs) and asks the Alpha axis its status until it
// answers, kProbeExchanges times at most, checking `cancel` before each exchange. True when the
// answer is 1. Raises what the exchange raises.
bool ProbeController(PortExchange& link, SerialHandle handle, uint32_t writeTimeoutMs,
                     const std::atomic<bool>& cancel);

// The search: first port `firstPort`, then each entry of `ports` (decimal COM numbers, in list
// order) but the one equal to firstPort; the result is the first of them, in that order, that
// holds the controller. All are probed at once; `portSearched(n)` runs, on the calling thread,
// when the search starts waiting for port n's verdict (firstPort included), in search order.
// A cancel ends the search at the port it waits for: found only if that port's probe had found
// the controller. A port that does not open, stays silent, answers something else, fails or
// vanishes while it is probed is closed and passed over (errors are logged, not raised); an
// entry that is not a number from 0 to 255 is skipped with a log line. Every probe has ended and
// closed its port when the search returns. Raises only what portSearched raises.
PortSearchResult SearchPorts(PortExchange& link, std::span<const std::string> ports,
                             uint8_t firstPort, uint32_t writeTimeoutMs,
                             const std::atomic<bool>& cancel,
                             const std::function<void(uint8_t port)>& portSearched);

// The search's worker thread. It reaches the main thread only through `calls` (Synchronize):
// UpdateComSearched before each port and, once the search has ended, the end handler.
//
// Threads: construct, Start, Terminate and destroy on the main thread; the fields portInProbe,
// ControllerFound and foundPort belong to the worker and are read by the main thread inside the
// synchronised calls or after Finished. The destructor asks the thread to end and runs the
// pending synchronised calls itself until it has.
class PortSearchThread {
 public:
  PortSearchThread(PortExchange& link, std::vector<std::string> TmpPorts, uint8_t firstPort,
                   uint32_t writeTimeoutMs, SynchronisedCalls& calls);
  ~PortSearchThread();
  PortSearchThread(const PortSearchThread&) = delete;
  PortSearchThread& operator=(const PortSearchThread&) = delete;

  // Starts the search; `updateComSearched` and `onTerminate` run on the main thread, the
  // worker waiting for each. Once only.
  void Start(std::function<void()> updateComSearched, std::function<void()> onTerminate);
  // Asks the thread to end (the cancel flag: it cuts the probes under way).
  void Terminate() { terminated_.store(true); }
  // The worker has run its end handler and is returning.
  bool Finished() const { return finished_.load(); }

  // The port whose verdict the search waits for; the first port before the search starts.
  uint8_t portInProbe = 0;
  bool ControllerFound = false;  // a controller answered
  uint8_t foundPort = 0;         // the port it answered on

 private:
  void Execute(const std::function<void()>& updateComSearched,
               const std::function<void()>& onTerminate);

  PortExchange& link_;
  const std::vector<std::string> tmpPorts_;
  const uint32_t writeTimeoutMs_;
  SynchronisedCalls& calls_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace zelt::link
