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
  bool Open_Cod_Eng(int n, SerialHandle& handle);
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
  // up to three attempts while nothing comes back (a partial reply is not retried). A MoveSteps
  // order whose first reply byte is not the acknowledge reads one byte more into received[0].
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

 private:
  void Attempt(SerialHandle handle, std::span<const uint8_t> sent, uint8_t countToWrite,
               uint32_t& written, std::span<uint8_t> received, uint8_t countToRead,
               uint32_t& countRead);

  platform::SerialPorts& ports_;
  platform::Clock& clock_;
  Log& log_;
  PortLock portLock_;  // one exchange at a time, retries included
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

  // Open_Cod_Eng on COM port n; a port already held is closed first.
  bool Open(int n) {
    link_.CloseCom(handle_);
    return link_.Open_Cod_Eng(n, handle_);
  }
  SerialHandle handle() const { return handle_; }

 private:
  PortExchange& link_;
  SerialHandle handle_ = 0;
};

// The bytes as " 0xE0 0xFF" (upper-case hex, one blank before each).
std::string HexBytes(std::span<const uint8_t> bytes);

}  // namespace zelt::link
