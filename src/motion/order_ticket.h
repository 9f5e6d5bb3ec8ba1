// A move or rate order decided at one moment and sent later (after a wait for its axis, from a
// timer's tick, by a later step of a park): it goes out only if no stop has begun since the
// decision. AxisControl::Decide() issues it; every such order is checked against it right
// before it is written, under the same lock a stop takes to count itself, so that once a stop
// has begun no earlier decision reaches the port. Any thread.
#pragma once

#include <cstdint>

namespace zelt::motion {

struct OrderTicket {
  uint64_t stops = 0;  // the stops begun before the decision
};

}  // namespace zelt::motion
