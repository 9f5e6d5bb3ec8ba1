// The lowest layer of the controller link: the port list, opening and configuring one port,
// closing it, emptying its buffers, and FlushWriteRead, the one serialised exchange every
// controller order travels through.
//
// Threads: any (the host's thread, the user-interface thread, the pulse timers' workers).
// PortLock makes each FlushWriteRead atomic, retries included, so another thread's order never
// comes between an order and its reply; a sequence of exchanges is not atomic. Opening,
// closing and purging take no lock: the owner of a handle must not close it while another
// thread may be exchanging on it. Log lines are taken inside PortLock (LogLock nests in it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/link_settings.h"
#include "link/port_lock.h"
#include "platform/serial_port.h"

namespace zelt {
class Log;
}
namespace zelt::platform {
class Clock;
}

namespace zelt::link {

using platform::SerialHandle;
class PortExchange;

// What the calling thread's exchanges through one PortExchange met while the watch lives: an
// exchange out of step (it needed a second attempt, or found bytes waiting before its order went
// out, so a late reply may have been taken for another order's) and an exchange that stayed
// silent through all its attempts. Watches nest; each sees the exchanges of its own link.
class ExchangeWatch {
 public:
  explicit ExchangeWatch(const PortExchange& link);
  ~ExchangeWatch();
  ExchangeWatch(const ExchangeWatch&) = delete;
  ExchangeWatch& operator=(const ExchangeWatch&) = delete;

  bool OutOfStep() const { return outOfStep_; }
  bool Silent() const { return silent_; }
  // Forgets what was seen so far (a sequence of exchanges starts again).
  void Restart() { outOfStep_ = silent_ = false; }

 private:
  friend class PortExchange;
  // Marks every watch of the calling thread on `link`.
  static void Note(const PortExchange& link, bool outOfStep, bool silent);

  const PortExchange& link_;
  ExchangeWatch* previous_;
  bool outOfStep_ = false;
  bool silent_ = false;
};

// The device name of COM port n (0..255): "COM9" up to 9, "\\.\COM10" from 10 on.
std::string ComPortName(int n);

class PortExchange {
 public:
  // `settings` is read at each use (time-outs when opening, purge method at each purge); it
  // changes only while no exchange runs (connection start-up).
  PortExchange(platform::SerialPorts& ports, platform::Clock& clock, Log& log,
               const config::LinkSettings& settings);

  Log& log() { return log_; }
  platform::Clock& clock() { return clock_; }
  platform::SerialPorts& ports() { return ports_; }
  const config::LinkSettings& settings() const { return settings_; }
  // The exchange's lock, where urgent exchanges are announced (link/port_lock.h).
  PortLock& portLock() { return portLock_; }

  // Appends the machine's COM port numbers as decimal text ("7" for COM7), unsorted.
  void ListComPorts(std::vector<std::string>& list);

  // Opens COM port n exclusively and sets 19200 baud 8N1, binary mode alone (no flow control,
  // DTR and RTS off), the character-received event and the time-out settings, then waits
  // 100 ms. `handle` receives the open port or 0. Returns the opened flag: false with a non-zero
  // handle when the port opened but could not be configured; the caller closes it.
  bool OpenPort(int n, SerialHandle& handle);
  // Why the calling thread's last port opening was refused (fault None when it opened).
  platform::OpenError LastOpenError() const { return ports_.LastOpenError(); }

  // Total time-outs in milliseconds; the gap between bytes is not timed.
  bool SetPortTimeouts(SerialHandle handle, uint32_t readMs, uint32_t writeMs);

  // Closes the port when `handle` is not 0 and sets it to 0.
  void CloseCom(SerialHandle& handle);

  // Empties the buffers by the purge method: discard both (purgeCommMethod) or wait until the
  // output has gone. Callers ignore the result.
  bool PurgeCom(SerialHandle handle);

  // One exchange: write countToWrite bytes of `sent`, read countToRead bytes into `received`,
  // up to three attempts while nothing comes back (a partial reply is not retried). The exchange
  // keeps count of the reply bytes owed: before the order goes out, bytes still owed by an
  // earlier one are waited for, and those found waiting are late replies; the line is let go
  // quiet, they are discarded and logged, and the exchange counts as out of step (ExchangeWatch),
  // as does one that needed a second attempt or ends with bytes still owed. A line silent through
  // the three attempts owes nothing more. A MoveSteps order whose first reply byte is not the
  // acknowledge reads one byte more into received[0].
  // `written` and `countRead` receive the counts of the last attempt. Raises only when a count
  // exceeds its buffer (before anything is written) or when logging fails.
  void FlushWriteRead(SerialHandle handle, std::span<const uint8_t> sent, uint8_t countToWrite,
                      uint32_t& written, std::span<uint8_t> received, uint8_t countToRead,
                      uint32_t& countRead);

  // The performance counter (platform::Clock) taken just before the last write of an exchange
  // that the calling thread made through this object; 0 when it made none. An order takes
  // effect one line time after its write starts, whatever its reply costs: a guiding pulse is
  // timed from here.
  int64_t LastWriteCounter() const;

  // The end of a reading: a reply byte still owed (a late byte read as an answer leaves the true
  // answer on its way) is waited for and discarded as above, as is any byte waiting; the
  // exchange watches are then out of step, and true. False at once when nothing is owed and
  // nothing waits.
  bool SettleLine(SerialHandle handle);

 private:
  // Discards and logs the bytes waiting and those that follow until the line is quiet for a few
  // character times (bounded by the read time-out); with `waitForOwed`, also until the reply
  // bytes still owed have come (bounded by two read time-outs, after which they count as lost).
  // The count discarded; 0 at once when none waits and none is waited for.
  uint32_t DiscardLateBytes(SerialHandle handle, bool waitForOwed);
  // Bytes read pay the oldest of the reply bytes owed.
  void Paid(uint32_t bytes);

  void Attempt(SerialHandle handle, std::span<const uint8_t> sent, uint8_t countToWrite,
               uint32_t& written, std::span<uint8_t> received, uint8_t countToRead,
               uint32_t& countRead);

  platform::SerialPorts& ports_;
  platform::Clock& clock_;
  Log& log_;
  PortLock portLock_;  // one exchange at a time, retries included
  // Reply bytes asked of the controller and not yet read or discarded; under portLock_. A reply
  // counted whole while some are owed may be an earlier order's answer.
  uint32_t owed_ = 0;
  const config::LinkSettings& settings_;
};

// The handle of a short sequence that opens its own port: closed with CloseCom when the scope
// ends, errors included.
class ScopedPort {
 public:
  explicit ScopedPort(PortExchange& link) : link_(link) {}
  ~ScopedPort() { link_.CloseCom(handle_); }
  ScopedPort(const ScopedPort&) = delete;
  ScopedPort& operator=(const ScopedPort&) = delete;

  // OpenPort on COM port n; a port already held is closed first.
  bool Open(int n) {
    link_.CloseCom(handle_);
    return link_.OpenPort(n, handle_);
  }
  SerialHandle handle() const { return handle_; }

 private:
  PortExchange& link_;
  SerialHandle handle_ = 0;
};

// The bytes as " 0xE0 0xFF" (upper-case hex, one blank before each).
std::string HexBytes(std::span<const uint8_t> bytes);

}  // namespace zelt::link
