// The search for the controller on the machine's COM ports: the probe of one port, the search
// over a port list, and TFinderComThread, the worker thread that runs the search for the search
// window (setup/search_window.h).
//
// Only the Alpha axis (address 0xE0) is probed: a port holds the controller when that axis
// answers the status order with 1 (ready). Each port is opened, probed and closed by the search
// itself; a port held open elsewhere does not open and counts as absent.
//
// Bounds: a port that does not open costs one second; a silent port costs one probe, at most
// kProbeExchanges status exchanges of three attempts each, every attempt bounded by the write
// time-out plus kProbeReadTimeoutMs (about 9 s with no write delay); a port that answers
// anything but 1 is left after its first answer. A cancel is seen before each exchange, so it
// ends a probe within about one second.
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

// One probe attempt listens this long (ms) for the status reply, which a controller sends at
// once; short attempts keep a cancel prompt on a silent port.
inline constexpr uint32_t kProbeReadTimeoutMs = 330;
// Status exchanges of one probe (each of up to three attempts).
inline constexpr int kProbeExchanges = 9;
// The pause after a port that did not open, and after each listed port (ms).
inline constexpr uint32_t kPortMissingPauseMs = 1000;
inline constexpr uint32_t kNextPortPauseMs = 100;

struct PortSearchResult {
  bool found = false;
  uint8_t port = 0;  // the port on which the controller answered, 0 when none did
};

// Sets the time-outs of the open port (read kProbeReadTimeoutMs, write writeTimeoutMs) and asks
// the Alpha axis its status until it answers, kProbeExchanges times at most, checking `cancel`
// before each exchange. True when the answer is 1. Raises what the exchange raises.
bool ProbeController(PortExchange& link, SerialHandle handle, uint32_t writeTimeoutMs,
                     const std::atomic<bool>& cancel);

// The search: first port `firstPort`, then each entry of `ports` (decimal COM numbers, in list
// order) but the one equal to firstPort, while `cancel` is not set; it ends at the first port
// that holds the controller. `portSearched(n)` runs before port n is tried (firstPort included).
// A port that does not open, stays silent, answers something else, fails or vanishes while it
// is probed is closed and passed over (errors are logged, not raised); an entry that is not a
// number from 0 to 255 is skipped with a log line. Raises only what portSearched raises.
PortSearchResult SearchPorts(PortExchange& link, std::span<const std::string> ports,
                             uint8_t firstPort, uint32_t writeTimeoutMs,
                             const std::atomic<bool>& cancel,
                             const std::function<void(uint8_t port)>& portSearched);

// The search's worker thread. It reaches the main thread only through `calls` (Synchronize):
// UpdateComSearched before each port and, once the search has ended, the end handler.
//
// Threads: construct, Start, Terminate and destroy on the main thread; the fields FNumCOM,
// Found_ZELT and ComFoundNum belong to the worker and are read by the main thread inside the
// synchronised calls or after Finished. The destructor asks the thread to end and runs the
// pending synchronised calls itself until it has.
class TFinderComThread {
 public:
  TFinderComThread(PortExchange& link, std::vector<std::string> TmpPorts, uint8_t firstPort,
                   uint32_t writeTimeoutMs, SynchronisedCalls& calls);
  ~TFinderComThread();
  TFinderComThread(const TFinderComThread&) = delete;
  TFinderComThread& operator=(const TFinderComThread&) = delete;

  // Starts the search; `updateComSearched` and `onTerminate` run on the main thread, the
  // worker waiting for each. Once only.
  void Start(std::function<void()> updateComSearched, std::function<void()> onTerminate);
  // Asks the thread to end (the cancel flag, seen between steps of the search).
  void Terminate() { terminated_.store(true); }
  // The worker has run its end handler and is returning.
  bool Finished() const { return finished_.load(); }

  uint8_t FNumCOM = 0;      // the port being tried; the first port before the search starts
  bool Found_ZELT = false;  // a controller answered
  uint8_t ComFoundNum = 0;  // the port it answered on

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
