/*
 * Helpers for the controller's parameter memory: the acceleration table, conversions from timer
 * values to rates, 32-bit little-endian access, and the default memory image.
 */
#include "sim/parameter_memory.h"

#include <algorithm>

#include "link/orders.h"

namespace zelt::sim {

double AccelerationOfIndex(uint8_t index) {
  static constexpr double kAccelerations[4] = {10000.0, 25000.0, 50000.0, 100000.0};
  // Indices above 3 are clamped to the last entry, so 7 gives 100000.
  return kAccelerations[std::min<uint8_t>(index, 3)];
}

double RateOfTimer(uint32_t timer) {
  // A timer of 0 means the axis is at rest, which also avoids a division by zero.
  return timer == 0 ? 0.0 : link::kTimerClock / timer;
}

// The caller must keep addr + 3 inside the memory.
uint32_t ReadLong(const Memory& memory, int addr) {
  return link::FromLittleEndian32(std::span<const uint8_t, 4>(memory.data() + addr, 4));
}

void WriteLong(Memory& memory, int addr, uint32_t value) {
  // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) memory[addr + i] = static_cast<uint8_t>(value >> (8 * i));
}

Memory DefaultMemory() {
  Memory memory{};
  // The sidereal rate is one resolution's worth of microsteps per sidereal day.
  const double sidereal = kDefaultResolution / kSiderealDaySeconds;
  const auto timerOf = [](double rate) { return link::RateTimerValue(rate).magnitude; };
  WriteLong(memory, address::kGuideRate, timerOf(sidereal));
  WriteLong(memory, address::kCorrectionPlusRate, timerOf(sidereal / 2));
  WriteLong(memory, address::kCorrectionMinusRate, timerOf(sidereal / 2));
  WriteLong(memory, address::kSlowPointingRate, timerOf(sidereal * 16));
  WriteLong(memory, address::kFastPointingRate, timerOf(50000.0));
  memory[address::kAcceleration] = 2;
  // The resolution is stored in units of 25600 across two bytes: 6656000 is 260 units, giving a
  // high byte of 1 and a low byte of 4.
  memory[address::kResolutionHigh] = static_cast<uint8_t>(kDefaultResolution / 6553600);
  memory[address::kResolutionLow] = static_cast<uint8_t>(kDefaultResolution / 25600 % 256);
  return memory;
}

}  // namespace zelt::sim
