// The framed orders of the catalogue with their argument encodings and reply lengths, ready for
// SendCommand. Pure values: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/orders.h"

namespace zelt::link {

struct FramedOrder {
  std::array<uint8_t, 6> bytes{};  // order byte and up to five arguments
  uint8_t size = 1;                // bytes used, 1..6
  uint8_t replyLen = 0;            // data bytes after the acknowledge

  std::span<const uint8_t> Payload() const { return {bytes.data(), size}; }
};

namespace framed {

FramedOrder VersionQuery();                    // reply 14: text ending in "V<Mj>.<Mn>.<Sub>"
FramedOrder ParameterBlockQuery();             // reply 48: parameter memory bytes 0..47
FramedOrder TrackingStateQuery();              // reply 11, Alpha axis only
FramedOrder MemoryByteQuery(uint8_t address);  // reply 1
// `next` is given only by the periodic-error table writes.
FramedOrder MemoryByteWrite(uint8_t address, uint8_t value, uint8_t next = 0);
// The value travels most significant byte first.
FramedOrder MemoryLongWrite(uint8_t address, uint32_t value);
// A relative move of `steps` microsteps (|steps| below 2^31, else the range error; never 0),
// sign and magnitude.
FramedOrder MoveSteps(int32_t steps);
// A rate in microsteps per second (range error when its timer value does not fit 32 bits).
FramedOrder SetRate(double rate);
// Already encoded SetRate arguments; all zero stops the axis's rate.
FramedOrder SetRate(const Arguments& arguments);
FramedOrder NominalRate();
FramedOrder StartTracking();  // Alpha axis only
FramedOrder StopTracking();   // Alpha axis only
FramedOrder PecErase();       // Alpha axis only
FramedOrder PecRecord();      // Alpha axis only
FramedOrder ManualMoveX();    // fast pointing speed, one sense
FramedOrder ManualMoveW();    // fast pointing speed, other sense
FramedOrder ManualMoveG();    // slow pointing speed, one sense
FramedOrder ManualMoveF();    // slow pointing speed, other sense
FramedOrder ManualMoveD();    // correction (guiding) speed, one sense
FramedOrder ManualMoveQ();    // correction (guiding) speed, other sense

}  // namespace framed
}  // namespace zelt::link
