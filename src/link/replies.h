// Readers of the reply texts of the two block-reading orders. Pure functions: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelt::link {

// ParameterBlockQuery: the axis's parameter memory bytes 0..47.
struct ParameterBlock {
  static constexpr size_t kSize = 48;
  std::array<uint8_t, kSize> bytes{};

  // The 32-bit value stored least significant byte first at `address` (0..44); a timer value at
  // addresses 0, 4, 8, 12 and 16. Range error for an address past the block.
  uint32_t StoredLong(size_t address) const;
};

// The block, when the order was acknowledged and its reply holds the 48 data bytes.
std::optional<ParameterBlock> ReadParameterBlock(bool acknowledged, std::string_view reply);

// TrackingStateQuery (Alpha axis): the 11 data bytes, numbered from 1 in the comments.
struct TrackingState {
  uint32_t rateTimer = 0;       // bytes 1..3, most significant first: the Alpha rate timer value
  uint8_t rateFraction = 0;     // byte 4
  uint8_t indexByte = 0;        // byte 5, shown by the console
  uint16_t pecIndex = 0;        // bytes 6..7: worm phase counter, 0..25600
  uint16_t nextCorrection = 0;  // bytes 8..9, as sent (the console shows it doubled)
  uint8_t status = 0;           // byte 10
  uint8_t state = 0;            // byte 11: 1 at start-up means the mount was left parked

  // True when one of bytes 1..4 is not 0: only then do bytes 1..9 describe the tracking.
  bool RateReported() const { return rateTimer != 0 || rateFraction != 0; }
};

// The state, when the order was acknowledged and its reply holds the 11 data bytes.
std::optional<TrackingState> ReadTrackingState(bool acknowledged, std::string_view reply);

}  // namespace zelt::link
