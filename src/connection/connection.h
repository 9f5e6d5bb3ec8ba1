// The connection's life: opening the controller's port, creating the connection's timers,
// and closing it all again in reverse. The host's start-up, periodic update and close go
// through it, and so do the demo and the test fixtures, so that there is one order of things.
//
// Host thread only. The window timers (backlash take-up, delayed second axis, park) are
// created before and freed after the pulse timers, whose workers read them.
#pragma once

#include "config/settings_records.h"

namespace zelt {
class Log;
}
namespace zelt::diag {
class Console;
}
namespace zelt::link {
class ControllerLink;
}
namespace zelt::motion {
class AxisControl;
class PulseGuiding;
}  // namespace zelt::motion
namespace zelt::pointing {
class ParkState;
class SlewState;
}  // namespace zelt::pointing
namespace zelt::timing {
class ConnectionTimer;
}

namespace zelt::connection {

// What the connection drives; every part outlives it.
struct ConnectionParts {
  Log& log;
  const SettingsRecords& settings;
  link::ControllerLink& link;
  motion::AxisControl& axes;
  motion::PulseGuiding& pulses;
  timing::ConnectionTimer& backlashTimer;
  pointing::SlewState& slew;
  pointing::ParkState& park;
  diag::Console& console;
  timing::ConnectionTimer& consoleTimer;  // the console's one-second Timer
};

class Connection {
 public:
  explicit Connection(const ConnectionParts& parts);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens COM port n (the link's settings give the time-outs), empties its buffers, bounds the
  // axis waits by the settings' slowest pointing rates and creates the timers. False, with
  // nothing left open, when the port cannot be opened and configured. An open connection is
  // closed first (logged).
  bool Open(int port);
  // Frees the timers and closes the port. Safe when already closed.
  void Close();
  bool IsOpen() const;

 private:
  ConnectionParts parts_;
};

}  // namespace zelt::connection
