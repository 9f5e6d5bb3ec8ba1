/*
 * Tests the controller's frames. BuildFrame wraps an axis and an order's bytes in 9 bytes,
 * starting 0xE0 for axis 0 and 0xE1 for axis 1, and DecodeFrame undoes this and checks the
 * checksum. Step counts travel as a sign bit over a 31-bit magnitude. EncodeRate turns a rate into
 * an unsigned 32-bit timer value of 80000000 / |rate|, rounded half to even, with a final byte of
 * 1 for positive and 0 for negative.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error.h"
#include "link/orders.h"

namespace zelt::link {
namespace {

// Copies the frame into a vector so EXPECT_EQ can compare and print it.
std::vector<uint8_t> Bytes(const Frame& f) {
  return {f.begin(), f.end()};
}

TEST(Frame, ExactBytesOfKnownOrders) {
  const uint8_t nominal[] = {NominalRate};
  EXPECT_EQ(Bytes(BuildFrame(1, nominal)),
            (std::vector<uint8_t>{0xE1, 0x53, 0, 0, 0, 0, 0, 0, 0x34}));

  // For -300, the sign is the top bit (0x80) and 300 = 0x012C fills the rest.
  const auto steps = EncodeStepCount(-300);
  EXPECT_EQ(std::vector<uint8_t>(steps.begin(), steps.end()),
            (std::vector<uint8_t>{0x80, 0x00, 0x01, 0x2C}));
  const uint8_t move[] = {MoveSteps, steps[0], steps[1], steps[2], steps[3]};
  EXPECT_EQ(Bytes(BuildFrame(1, move)),
            (std::vector<uint8_t>{0xE1, 0x70, 0x00, 0x00, 0x01, 0x2C, 0x00, 0x10, 0x0E}));

  // In the frame, bytes with the high bit set come out with it cleared (0xFF as 0x7F, 0x80 as
  // 0x00).
  const uint8_t longWrite[] = {MemoryLongWrite, 0, 0x00, 0x0E, 0xFF, 0x80};
  EXPECT_EQ(Bytes(BuildFrame(0, longWrite)),
            (std::vector<uint8_t>{0xE0, 0x6C, 0x00, 0x00, 0x0E, 0x7F, 0x00, 0x03, 0x5C}));
}

TEST(Frame, DecodeRestoresFoldedBitsAndChecksChecksum) {
  const uint8_t longWrite[] = {MemoryLongWrite, 0x81, 0x00, 0x0E, 0xFF, 0x80};
  Frame frame = BuildFrame(0, longWrite);
  DecodedFrame decoded = DecodeFrame(frame);
  EXPECT_TRUE(decoded.checksumOk);
  EXPECT_EQ(decoded.order, MemoryLongWrite);
  EXPECT_EQ(decoded.arguments, (Arguments{0x81, 0x00, 0x0E, 0xFF, 0x80}));
  // Flipping one bit of the last byte, the checksum, must fail the check.
  frame[8] ^= 1;
  EXPECT_FALSE(DecodeFrame(frame).checksumOk);
}

TEST(Frame, StepCountsRoundTrip) {
  for (int32_t n : {1, -1, 300, -300, 2147483647, -2147483647}) {
    const auto a = EncodeStepCount(n);
    EXPECT_EQ(DecodeStepCount(a), n);
  }
  EXPECT_THROW(EncodeStepCount(INT32_MIN), DriverError);  // no 31-bit magnitude for it
}

TEST(Frame, RateTimerValue) {
  EXPECT_EQ(EncodeRate(1000.0), (Arguments{0, 0x01, 0x38, 0x80, 1}));  // T = 80000
  EXPECT_EQ(EncodeRate(-1000.0), (Arguments{0, 0x01, 0x38, 0x80, 0}));
  // 80000000 / 0.01 = 8e9, which is larger than 2^32 - 1.
  EXPECT_THROW(EncodeRate(0.01), DriverError);  // 8e9 does not fit 32 bits
}

TEST(Frame, RateTimerValueUsesTheWholeUnsignedRange) {
  // Timer values from 2^31 to 2^32 - 1 are slow rates the controller takes.
  EXPECT_EQ(EncodeRate(80000000.0 / 3000000000.0), (Arguments{0xB2, 0xD0, 0x5E, 0x00, 1}));
  EXPECT_EQ(EncodeRate(-80000000.0 / 4294967295.4), (Arguments{0xFF, 0xFF, 0xFF, 0xFF, 0}));
  EXPECT_THROW(EncodeRate(80000000.0 / 4294967295.6), DriverError);  // rounds to 2^32
  // Half to even: 2.5 -> 2, 3.5 -> 4.
  EXPECT_EQ(RateTimerValue(32000000.0).magnitude, 2u);
  EXPECT_EQ(RateTimerValue(80000000.0 / 3.5).magnitude, 4u);
}

TEST(Frame, RateWithoutTimerValueIsRefused) {
  // A zero rate has no finite timer value, 1e9 rounds the value to 0, and NaN has none; all three
  // are refused.
  for (double rate : {0.0, -0.0, 1e9, -1e9, std::nan("")}) {
    EXPECT_THROW(EncodeRate(rate), DriverError) << rate;
  }
}

}  // namespace
}  // namespace zelt::link
