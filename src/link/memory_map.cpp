/*
 * Converts between one axis's parameter memory and framed orders: the two resolution bytes to
 * microsteps per turn, the values to write into ten ordered write orders, and the 48-byte block
 * query into a ParameterBlock.
 */
#include "link/memory_map.h"

#include <string>

#include "link/commands.h"

namespace zelt::link {

int64_t ResolutionFromBytes(uint8_t high, uint8_t low) {
  // Example: high 0 and low 2 give 2 x 25600 = 51200 microsteps per turn.
  return (static_cast<int64_t>(high) * 256 + low) * kResolutionUnit;
}

std::array<FramedOrder, 10> AxisMemoryWrites(const AxisMemory& values) {
  std::array<FramedOrder, 10> orders;
  for (size_t i = 0; i < kRateAddresses.size(); ++i)
    orders[i] = framed::MemoryLongWrite(kRateAddresses[i], values.rateTimers[i]);
  orders[5] = framed::MemoryByteWrite(kAccelAddress, values.accel);
  orders[6] = framed::MemoryByteWrite(kDirectionAddress, values.inverse ? 1 : 0);
  orders[7] = framed::MemoryByteWrite(kResolHighAddress, values.resolution[0]);
  orders[8] = framed::MemoryByteWrite(kResolLowAddress, values.resolution[1]);
  orders[9] = framed::MemoryByteWrite(kPaddleAddress, values.paddle);
  return orders;
}

std::optional<ParameterBlock> ReadAxisMemory(PortExchange& link, SerialHandle handle, int axis) {
  std::string reply;
  const bool acknowledged =
      SendCommand(link, handle, framed::ParameterBlockQuery(), static_cast<uint8_t>(axis), reply);
  // The acknowledgement travels with the reply text, so ReadParameterBlock decides whether there
  // is a block.
  return ReadParameterBlock(acknowledged, reply);
}

}  // namespace zelt::link
