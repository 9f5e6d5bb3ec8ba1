// The connection's link to the controller: the port settings, the one exchange (with PortLock
// inside it) and the handle of the connection's open port (PortHandle, 0 while closed).
//
// Threads: the handle is set by the connection's start-up and cleared by its shutdown on the
// host's thread, while nothing else exchanges on it; every other thread only reads it. The
// settings change only while no exchange runs (start-up, configuration).
#pragma once

#include <atomic>
#include <string>

#include "config/link_settings.h"
#include "link/framed_orders.h"
#include "link/port_exchange.h"

namespace zelt::link {

class ControllerLink {
 public:
  ControllerLink(platform::SerialPorts& ports, platform::Clock& clock, Log& log)
      : exchange_(ports, clock, log, settings_) {}
  ControllerLink(const ControllerLink&) = delete;
  ControllerLink& operator=(const ControllerLink&) = delete;

  config::LinkSettings& settings() { return settings_; }
  PortExchange& exchange() { return exchange_; }

  SerialHandle Handle() const { return handle_.load(); }
  bool IsOpen() const { return Handle() != 0; }
  // Opens COM port n as the connection's port; false (and closed) when it cannot be opened and
  // configured. A port already open is closed first.
  bool Open(int n);
  // Closes the connection's port when open. Safe to call twice.
  void Close();

  // Sends a framed order to the axis on the connection's port; the reply text is dropped. True
  // when the controller acknowledged it with the whole reply.
  bool Send(const FramedOrder& order, int axis);
  bool Send(const FramedOrder& order, int axis, std::string& reply);

 private:
  config::LinkSettings settings_;
  PortExchange exchange_;
  std::atomic<SerialHandle> handle_{0};
};

}  // namespace zelt::link
