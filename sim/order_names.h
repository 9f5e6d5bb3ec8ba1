// The catalogue names of the controller's orders, as the simulator's order log writes them.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelt::sim {

// "StatusQuery", "MoveSteps", ...; CounterByteQuery for 0xF1..0xF4; empty for an order byte
// the controller does not know.
std::string_view OrderName(uint8_t order);

// How many of the five framed arguments the order uses (0 for raw orders and orders without
// arguments).
int ArgumentCount(uint8_t order);

}  // namespace zelt::sim
