/*
 * Turns each set PEC request flag into its framed order and clears the flag, so a request taken
 * once is not returned again.
 */
#include "connection/pec_requests.h"

namespace zelt::connection {
namespace {

constexpr uint8_t kPecSwitchAddress = 47;

}  // namespace

std::vector<link::FramedOrder> TakePecOrders(diag::PecRequests& requests) {
  std::vector<link::FramedOrder> orders;
  auto take = [&](bool& flag, link::FramedOrder order) {
    // An unset flag adds nothing, so no queued request gives an empty vector.
    if (!flag) return;
    flag = false;
    orders.push_back(order);
  };
  take(requests.activate, link::framed::MemoryByteWrite(kPecSwitchAddress, 1));
  take(requests.deactivate, link::framed::MemoryByteWrite(kPecSwitchAddress, 0));
  take(requests.erase, link::framed::PecErase());
  take(requests.record, link::framed::PecRecord());
  return orders;
}

}  // namespace zelt::connection
