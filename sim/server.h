// The simulator's loop: reads the link, feeds the protocol engine, sends each reply at its time
// (after --delay), writes the order log, saves the state file
// after changes, hangs up when asked, and stops when the stop descriptor becomes readable.
// With --fault-control it reads that file before each batch of received bytes (and every
// 50 ms while a hung-up pty is down) and arms the faults it holds.
// With --pace both directions run at 19200 baud: a received byte counts as arrived one byte time
// after the previous one has (so an order completes, is logged and is run only when its last
// byte would have come down a real line), and each reply byte is sent once it would have gone
// up it.
// One thread. Time is the real monotonic clock counted from the server's construction, the same
// time base the model is driven with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "sim/controller_model.h"
#include "sim/line_pacer.h"
#include "sim/link.h"
#include "sim/options.h"
#include "sim/protocol.h"

namespace zelt::sim {

class Server {
 public:
  // `orderLog` may be null; it and `link` outlive the server.
  Server(const SimOptions& options, ControllerModel& model, Link& link, std::FILE* orderLog);

  // Serves until `stopFd` is readable, then saves the state. Returns kExitOk, kExitFailure when
  // the link failed, or kExitStateFile when a save failed.
  int Run(int stopFd);

  int64_t NowUs() const;

 private:
  struct PendingByte {
    int64_t dueUs;
    uint8_t byte;
  };

  void Receive(int64_t nowUs);
  void Handle(const Exchange& exchange);
  void Schedule(const std::vector<uint8_t>& reply, int64_t orderUs);
  void SendDue(int64_t nowUs);
  void ResetConnection();
  void Save(int64_t nowUs);
  // The mount as it is when an order is run, for the tools that judge the driver.
  void WriteTruth(int64_t nowUs);
  void ReadFaultControl(int64_t nowUs);

  const SimOptions& options_;
  ControllerModel& model_;
  Link& link_;
  std::FILE* orderLog_;
  ProtocolEngine engine_;
  int64_t startNs_;
  std::deque<PendingByte> output_;
  LinePacer inbound_;   // the driver's bytes to the controller
  LinePacer outbound_;  // the replies
  bool writeBlocked_ = false;
  int ordersOnLine_ = 0;
  bool hangUpPending_ = false;
  int64_t drainStartUs_ = -1;  // when a pending hang-up started waiting for the reader
  bool saveFailed_ = false;
  ArmedFaults armed_;
  std::string controlText_;  // the fault-control file's text as last read
  bool hungUp_ = false;      // a pty hung up by an armed fault, waiting to be replugged
};

}  // namespace zelt::sim
