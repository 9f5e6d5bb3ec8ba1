// The controller's order catalogue and wire codec, shared by the driver and the simulator.
// Raw orders are two bytes (address, order >= 0xF0) answered by one byte. Framed orders are nine
// bytes: address, order letter, five arguments with bit 7 folded into a flag byte, checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zelt::link {

inline constexpr uint8_t kAddressBase = 0xE0;  // address byte = 0xE0 + axis
inline constexpr uint8_t kAcknowledge = 6;
inline constexpr uint8_t kRefused = 21;  // NAK: bad checksum or unknown order
inline constexpr size_t kFrameSize = 9;
inline constexpr double kTimerClock = 80000000.0;  // rate timer value T = 80000000 / rate

inline constexpr int kAlphaAxis = 0;
inline constexpr int kDeltaAxis = 1;

enum Order : uint8_t {
  // Raw orders
  StatusQuery = 0xFF,       // reply 1 = idle, anything else = moving
  StopOrder = 0xF0,         // reply: any byte
  CounterByteQuery = 0xF1,  // 0xF1 + n: byte n (0 = least significant) of the step counter
  // Framed orders
  VersionQuery = 'V',         // reply 14
  ParameterBlockQuery = 'K',  // reply 48: memory bytes 0..47
  TrackingStateQuery = 'r',   // reply 11
  MemoryByteQuery = 'J',      // arg1 address; reply 1
  MemoryByteWrite = 'L',      // arg1 address, arg2 value, arg3 next value
  MemoryLongWrite = 'l',      // arg1 address, args 2..5 value, most significant first
  MoveSteps = 'p',            // args 1..4 step count, sign and magnitude
  SetRate = 'R',              // args 1..4 |T| most significant first, arg5 1 when T > 0
  NominalRate = 'S',
  StartTracking = 'N',
  StopTracking = 'P',
  PecErase = 'e',
  PecRecord = 'E',
  ManualMoveX = 'X',  // fast pointing speed, one sense
  ManualMoveW = 'W',  // fast pointing speed, other sense
  ManualMoveG = 'G',  // slow pointing speed, one sense
  ManualMoveF = 'F',  // slow pointing speed, other sense
  ManualMoveD = 'D',  // correction speed, one sense
  ManualMoveQ = 'Q',  // correction speed, other sense
};

using Frame = std::array<uint8_t, kFrameSize>;
using Arguments = std::array<uint8_t, 5>;

uint8_t AddressByte(int axis);

// The catalogue name of an order byte: "StatusQuery", "MoveSteps", ...; CounterByteQuery for
// 0xF1..0xF4; empty for an order byte the controller does not know.
std::string_view OrderName(uint8_t order);

// How many of the five framed arguments the order uses (0 for raw orders and orders without
// arguments).
int ArgumentCount(uint8_t order);

// Sum of the bytes modulo 128.
uint8_t Checksum(std::span<const uint8_t> bytes);

// A framed order: `payload` is the order byte and up to five argument bytes (missing ones are
// sent as 0).
Frame BuildFrame(int axis, std::span<const uint8_t> payload);

// The controller's view of a received frame: arguments with bit 7 restored from the flag byte.
struct DecodedFrame {
  uint8_t address = 0;
  uint8_t order = 0;
  Arguments arguments{};
  bool checksumOk = false;
};
DecodedFrame DecodeFrame(std::span<const uint8_t, kFrameSize> frame);

// MoveSteps arguments: bytes of |n| most significant first, bit 7 of the first set when n < 0.
// |n| must be below 2^31: -2^31 raises the range error.
std::array<uint8_t, 4> EncodeStepCount(int32_t steps);
int32_t DecodeStepCount(std::span<const uint8_t, 4> arguments);

// The one conversion of a rate (microsteps per second, signed) into the controller's timer
// value: T = Round(80000000 / rate), half to even. The magnitude must lie in 1 .. 2^32 - 1: a
// rate of 0 (or NaN) and a rate so slow that |T| reaches 2^32 raise the range error, and so does
// a rate so fast that T rounds to 0, which the controller would take as "no motion". Used by
// SetRate, the parameter memory and the simulator alike.
struct RateTimer {
  uint32_t magnitude = 0;  // |T|
  bool positive = false;   // the rate is positive (SetRate's fifth argument)
};
RateTimer RateTimerValue(double rate);

// SetRate arguments for a rate in microsteps per second: the bytes of RateTimerValue's magnitude
// most significant first, then 1 when the rate is positive, else 0. Raises RateTimerValue's
// range error before anything can be sent.
Arguments EncodeRate(double rate);

// A 32-bit value most significant byte first (order arguments), and back.
std::array<uint8_t, 4> BigEndian32(uint32_t value);
uint32_t FromBigEndian32(std::span<const uint8_t, 4> bytes);
// A 32-bit value stored least significant byte first (the parameter memory).
uint32_t FromLittleEndian32(std::span<const uint8_t, 4> bytes);

}  // namespace zelt::link
