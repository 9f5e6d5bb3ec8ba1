/*
 * Encodes the controller's wire format. A framed order becomes a Frame holding the address, the
 * order byte, five arguments with bit 7 stripped, a flag byte gathering those stripped bits, and a
 * checksum at index 8 over the first eight bytes; DecodeFrame reverses BuildFrame. The remaining
 * functions encode step counts, rates and 32-bit values, and give the log a name and an argument
 * count for each order byte.
 */
#include "link/orders.h"

#include <cstdint>
#include <string_view>

#include "common/error.h"
#include "common/numbers.h"

namespace zelt::link {
namespace {
// Argument i's high bit goes to flag bit 4 - i: the first argument to 0x10, the fifth to 0x01.
constexpr uint8_t kFlagBits[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
}

uint8_t AddressByte(int axis) {
  return static_cast<uint8_t>(kAddressBase + axis);
}

uint8_t Checksum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  // The sum is kept modulo 128, so the checksum has bit 7 clear; bytes summing to 300 give 44.
  return static_cast<uint8_t>(sum % 128);
}

Frame BuildFrame(int axis, std::span<const uint8_t> payload) {
  Frame frame{};
  frame[0] = AddressByte(axis);
  // At most six payload bytes are copied; argument slots left unused stay zero.
  for (size_t i = 0; i < payload.size() && i < 6; ++i) frame[1 + i] = payload[i];
  uint8_t flag = 0;
  for (size_t i = 0; i < 5; ++i) {
    // Only the five argument bytes are masked; the order byte at index 1 goes out unchanged.
    // Example: 0x9A in the first slot is sent as 0x1A with flag 0x10.
    if (frame[2 + i] & 0x80) {
      frame[2 + i] &= 0x7F;
      flag |= kFlagBits[i];
    }
  }
  frame[7] = flag;
  // The checksum is taken after the masking and covers the flag byte, so it sums the bytes as
  // sent.
  frame[8] = Checksum(std::span<const uint8_t>(frame.data(), 8));
  return frame;
}

DecodedFrame DecodeFrame(std::span<const uint8_t, kFrameSize> frame) {
  DecodedFrame decoded;
  decoded.address = frame[0];
  decoded.order = frame[1];
  for (size_t i = 0; i < 5; ++i)
    decoded.arguments[i] =
        static_cast<uint8_t>(frame[2 + i] | ((frame[7] & kFlagBits[i]) ? 0x80 : 0x00));
  // A checksum mismatch is only reported; the arguments are rebuilt either way.
  decoded.checksumOk = Checksum(frame.first<8>()) == frame[8];
  return decoded;
}

std::array<uint8_t, 4> EncodeStepCount(int32_t steps) {
  // A 31-bit magnitude with a sign bit: -2^31 has no encoding.
  if (steps == INT32_MIN) RaiseRangeError();
  // Negating in 64 bits avoids the overflow of negating an int32, and the mask leaves any
  // magnitude below 2^31 unchanged. Example: -5 encodes as 80 00 00 05.
  const uint32_t magnitude = steps < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(steps))
                                       : static_cast<uint32_t>(steps);
  auto bytes = BigEndian32(magnitude & 0x7FFFFFFF);
  if (steps < 0) bytes[0] |= 0x80;
  return bytes;
}

int32_t DecodeStepCount(std::span<const uint8_t, 4> a) {
  const int64_t magnitude = FromBigEndian32(a) & 0x7FFFFFFF;
  // A set sign bit with a zero magnitude decodes to 0, the same as plain zero.
  return static_cast<int32_t>((a[0] & 0x80) ? -magnitude : magnitude);
}

RateTimer RateTimerValue(double rate) {
  // Round raises the range error for the infinity of a zero rate and for NaN; the sign travels
  // apart, so the magnitude has the whole unsigned 32-bit range.
  const int64_t timer = Round(kTimerClock / rate);
  // The sign is dropped before the range check, and a timer that rounds to 0 raises because the
  // range starts at 1.
  const int64_t magnitude = CheckRange(timer < 0 ? -timer : timer, 1, UINT32_MAX);
  return {static_cast<uint32_t>(magnitude), rate > 0};
}

Arguments EncodeRate(double rate) {
  const RateTimer timer = RateTimerValue(rate);
  const auto bytes = BigEndian32(timer.magnitude);
  return {bytes[0], bytes[1], bytes[2], bytes[3], static_cast<uint8_t>(timer.positive ? 1 : 0)};
}

std::array<uint8_t, 4> BigEndian32(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

uint32_t FromBigEndian32(std::span<const uint8_t, 4> b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
         static_cast<uint32_t>(b[2]) << 8 | b[3];
}

uint32_t FromLittleEndian32(std::span<const uint8_t, 4> b) {
  // Reverses the four bytes and reuses the big-endian join: 01 00 00 00 gives 1.
  return FromBigEndian32(std::array<uint8_t, 4>{b[3], b[2], b[1], b[0]});
}

std::string_view OrderName(uint8_t order) {
  // The four counter-byte orders share one name and are checked before the switch.
  if (order >= CounterByteQuery && order <= CounterByteQuery + 3) return "CounterByteQuery";
  switch (order) {
    case StatusQuery:
      return "StatusQuery";
    case StopOrder:
      return "StopOrder";
    case VersionQuery:
      return "VersionQuery";
    case ParameterBlockQuery:
      return "ParameterBlockQuery";
    case TrackingStateQuery:
      return "TrackingStateQuery";
    case MemoryByteQuery:
      return "MemoryByteQuery";
    case MemoryByteWrite:
      return "MemoryByteWrite";
    case MemoryLongWrite:
      return "MemoryLongWrite";
    case MoveSteps:
      return "MoveSteps";
    case SetRate:
      return "SetRate";
    case NominalRate:
      return "NominalRate";
    case StartTracking:
      return "StartTracking";
    case StopTracking:
      return "StopTracking";
    case PecErase:
      return "PecErase";
    case PecRecord:
      return "PecRecord";
    case ManualMoveX:
      return "ManualMoveX";
    case ManualMoveW:
      return "ManualMoveW";
    case ManualMoveG:
      return "ManualMoveG";
    case ManualMoveF:
      return "ManualMoveF";
    case ManualMoveD:
      return "ManualMoveD";
    case ManualMoveQ:
      return "ManualMoveQ";
    default:
      // An unknown order byte gets an empty name.
      return {};
  }
}

// Only the framed orders that take arguments are listed; every other byte, known or unknown, gets
// 0.
int ArgumentCount(uint8_t order) {
  switch (order) {
    case MemoryByteQuery:
      return 1;
    case MemoryByteWrite:
      return 3;
    case MoveSteps:
      return 4;
    case MemoryLongWrite:
    case SetRate:
      return 5;
    default:
      return 0;
  }
}

}  // namespace zelt::link
