/*
 * Holds one PortExchange and an atomic port handle: Open and Close swap the handle, and both Send
 * overloads pass framed orders through SendCommand on whatever handle is current.
 */
#include "link/controller_link.h"

#include "link/commands.h"

namespace zelt::link {

bool ControllerLink::Open(int n) {
  Close();
  SerialHandle handle = 0;
  if (!exchange_.OpenPort(n, handle)) {
    // A failed open still hands the handle OpenPort filled in to CloseCom, while handle_ keeps the
    // 0 left by Close above.
    exchange_.CloseCom(handle);
    return false;
  }
  handle_.store(handle);
  return true;
}

void ControllerLink::Close() {
  // exchange(0) clears the handle in one step, so a second Close passes 0 to CloseCom.
  SerialHandle handle = handle_.exchange(0);
  exchange_.CloseCom(handle);
}

bool ControllerLink::Send(const FramedOrder& order, int axis) {
  std::string reply;
  return Send(order, axis, reply);
}

bool ControllerLink::Send(const FramedOrder& order, int axis, std::string& reply) {
  return SendCommand(exchange_, Handle(), order, static_cast<uint8_t>(axis), reply);
}

}  // namespace zelt::link
