// The controller's parameter memory of one axis: where each value lives, and the orders that
// read the whole block and write the values back.
//
// Memory map (timer values least significant byte first in the block):
//   0..3 guide rate, 4..7 correction plus, 8..11 correction minus, 12..15 slow pointing,
//   16..19 fast pointing (timer values T, rate = 80000000 / T microsteps/s, 0: none);
//   20 acceleration index; 21 direction (1 = inverse); 37, 38 resolution in units of 25600
//   microsteps per turn, high and low byte; 42 paddle type (1 = "« Canadienne »").
//
// Threads: whichever thread holds the handle; each order is one exchange (PortLock).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "config/settings_table.h"
#include "link/framed_orders.h"
#include "link/port_exchange.h"
#include "link/replies.h"

namespace zelt::link {

inline constexpr uint8_t kGuideRateAddress = 0;
inline constexpr uint8_t kCorrPlusAddress = 4;
inline constexpr uint8_t kCorrMinusAddress = 8;
inline constexpr uint8_t kSlowRateAddress = 12;
inline constexpr uint8_t kFastRateAddress = 16;
inline constexpr uint8_t kAccelAddress = 20;
inline constexpr uint8_t kDirectionAddress = 21;
inline constexpr uint8_t kResolHighAddress = 37;
inline constexpr uint8_t kResolLowAddress = 38;
inline constexpr uint8_t kPaddleAddress = 42;

// The five rate addresses in the order guide, correction plus, correction minus, slow, fast.
inline constexpr std::array<uint8_t, 5> kRateAddresses = {
    kGuideRateAddress, kCorrPlusAddress, kCorrMinusAddress, kSlowRateAddress, kFastRateAddress};

// The address of a value the settings mirror (config::SettingRow::controller); the resolution's
// is its high byte. None has no address (0xFF).
constexpr uint8_t AddressOf(config::ControllerValue value) {
  using V = config::ControllerValue;
  switch (value) {
    case V::GuideRate:
      return kGuideRateAddress;
    case V::CorrPlusRate:
      return kCorrPlusAddress;
    case V::CorrMinusRate:
      return kCorrMinusAddress;
    case V::SlowRate:
      return kSlowRateAddress;
    case V::FastRate:
      return kFastRateAddress;
    case V::Accel:
      return kAccelAddress;
    case V::Direction:
      return kDirectionAddress;
    case V::Resolution:
      return kResolHighAddress;
    case V::Paddle:
      return kPaddleAddress;
    case V::None:
      break;
  }
  return 0xFF;
}

// The unit of the stored resolution, in microsteps per turn.
inline constexpr int64_t kResolutionUnit = 25600;
// The resolution stored in bytes 37 and 38: (high x 256 + low) x 25600 microsteps per turn.
int64_t ResolutionFromBytes(uint8_t high, uint8_t low);

// The values one axis's memory is written with.
struct AxisMemory {
  std::array<uint32_t, 5> rateTimers{};  // timer values, in kRateAddresses' order
  uint8_t accel = 0;                     // acceleration index
  bool inverse = false;                  // direction
  std::array<uint8_t, 2> resolution{};   // bytes 37, 38
  uint8_t paddle = 0;                    // paddle type
};

// The ten write orders of one axis, in the order they go out: the five rates, acceleration,
// direction, resolution high and low, paddle type.
std::array<FramedOrder, 10> AxisMemoryWrites(const AxisMemory& values);

// ParameterBlockQuery to `axis` on an open port: the axis's bytes 0..47, nothing when the
// controller did not acknowledge the whole block.
std::optional<ParameterBlock> ReadAxisMemory(PortExchange& link, SerialHandle handle, int axis);

}  // namespace zelt::link
