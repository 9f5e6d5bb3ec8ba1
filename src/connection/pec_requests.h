// The console's queued requests for the controller's built-in PEC, as the orders the periodic
// update sends to the Alpha axis. Pure function; the caller holds PecRequestLock while it takes
// the orders and while it sends them.
#pragma once

#include <vector>

#include "diag/console_values.h"
#include "link/framed_orders.h"

namespace zelt::connection {

// Clears every set request and returns its order, in this order: activate (MemoryByteWrite
// address 47 value 1), deactivate (address 47 value 0), erase (PecErase), record (PecRecord).
std::vector<link::FramedOrder> TakePecOrders(diag::PecRequests& requests);

}  // namespace zelt::connection
