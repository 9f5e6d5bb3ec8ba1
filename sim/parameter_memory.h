// The 256-byte parameter memory of one controller axis and the conversions of its values.
//
// Layout (addresses in decimal): 0..3 guide (tracking) rate, 4..7 correction-plus rate,
// 8..11 correction-minus rate, 12..15 slow pointing rate, 16..19 fast pointing rate, each a
// 32-bit timer value stored least significant byte first; 20 acceleration index 0..3; 21
// direction (1 = inverse); 37/38 resolution in units of 25600 microsteps per turn, high byte
// then low byte; 42 hand paddle type; on the Alpha axis 47 the periodic-error-correction switch
// and 49..248 its table of 100 16-bit words, low byte at the odd address.
// A timer value T stands for the rate 80000000 / T microsteps per second; T = 0 means no motion.
#pragma once

#include <array>
#include <cstdint>

namespace zelt::sim {

inline constexpr int kMemorySize = 256;
using Memory = std::array<uint8_t, kMemorySize>;

namespace address {
inline constexpr int kGuideRate = 0;
inline constexpr int kCorrectionPlusRate = 4;
inline constexpr int kCorrectionMinusRate = 8;
inline constexpr int kSlowPointingRate = 12;
inline constexpr int kFastPointingRate = 16;
inline constexpr int kAcceleration = 20;
inline constexpr int kDirection = 21;
inline constexpr int kResolutionHigh = 37;
inline constexpr int kResolutionLow = 38;
inline constexpr int kPaddle = 42;
inline constexpr int kPecSwitch = 47;
inline constexpr int kPecTableFirst = 49;
inline constexpr int kPecTableLast = 248;
inline constexpr int kParameterBlockSize = 48;  // bytes 0..47, the block read in one order
}  // namespace address

// Microsteps per axis turn of the default memory (180 × 25600) and the length of a sidereal
// day in seconds, from which the default tracking rate follows.
inline constexpr int64_t kDefaultResolution = 4608000;
inline constexpr double kSiderealDaySeconds = 86164.0905;

// The acceleration of an index byte in microsteps/s², from "douce" (0) to "brusque" (3);
// indices above 3 count as 3.
double AccelerationOfIndex(uint8_t index);

// 80000000 / T in microsteps per second; 0 for T = 0.
double RateOfTimer(uint32_t timer);

// The 32-bit value at `addr`..`addr`+3, least significant byte first. `addr` <= 252.
uint32_t ReadLong(const Memory& memory, int addr);
void WriteLong(Memory& memory, int addr, uint32_t value);

// A plausible factory memory: 4608000 microsteps per turn, tracking at the sidereal rate,
// corrections of half the sidereal rate, slow pointing at 16 times sidereal, fast pointing at
// 50000 microsteps/s, acceleration "forte", PEC off with an empty table.
Memory DefaultMemory();

}  // namespace zelt::sim
