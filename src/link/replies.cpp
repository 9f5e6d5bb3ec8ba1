/*
 * Turns the reply texts of the two block-reading orders into typed values. Each reader checks the
 * acknowledgement and the exact byte count before it reads any byte, so a short or overlong reply
 * yields nothing rather than a partial block.
 */
#include "link/replies.h"

#include "common/numbers.h"
#include "link/orders.h"

namespace zelt::link {
namespace {

constexpr size_t kTrackingStateSize = 11;

uint8_t At(std::string_view reply, size_t i) {
  return static_cast<uint8_t>(reply[i]);
}

}  // namespace

uint32_t ParameterBlock::StoredLong(size_t address) const {
  // The start is held to 0..kSize-4, so the four bytes read always stay inside the 48-byte block.
  const size_t a = static_cast<size_t>(CheckRange(static_cast<int64_t>(address), 0, kSize - 4));
  return FromLittleEndian32(std::span<const uint8_t, 4>(bytes.data() + a, 4));
}

std::optional<ParameterBlock> ReadParameterBlock(bool acknowledged, std::string_view reply) {
  if (!acknowledged || reply.size() != ParameterBlock::kSize) return std::nullopt;
  ParameterBlock block;
  for (size_t i = 0; i < ParameterBlock::kSize; ++i) block.bytes[i] = At(reply, i);
  return block;
}

std::optional<TrackingState> ReadTrackingState(bool acknowledged, std::string_view reply) {
  if (!acknowledged || reply.size() != kTrackingStateSize) return std::nullopt;
  TrackingState state;
  // The first three bytes form one big-endian 24-bit value: bytes 0x01 0x02 0x03 give 0x010203,
  // which is 66051.
  state.rateTimer = (static_cast<uint32_t>(At(reply, 0)) << 16) |
                    (static_cast<uint32_t>(At(reply, 1)) << 8) | At(reply, 2);
  state.rateFraction = At(reply, 3);
  state.indexByte = At(reply, 4);
  state.pecIndex = static_cast<uint16_t>((At(reply, 5) << 8) | At(reply, 6));
  state.nextCorrection = static_cast<uint16_t>((At(reply, 7) << 8) | At(reply, 8));
  state.status = At(reply, 9);
  state.state = At(reply, 10);
  return state;
}

}  // namespace zelt::link
