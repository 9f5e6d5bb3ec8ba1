/*
 * Checks how two raw controller replies are read. The tracking state's multi-byte fields are most
 * significant byte first, while the 48-byte parameter block's four-byte timer values are least
 * significant first. A refused reply, or one of another length as in the cases shown, gives no
 * value.
 */
#include <gtest/gtest.h>

#include "common/error.h"
#include "link/replies.h"

namespace zelt::link {
namespace {

// Builds a reply from byte values, so zeros and bytes above 0x7F can be written as numbers.
std::string Text(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

TEST(TrackingStateTest, FieldsMostSignificantByteFirst) {
  // Bytes 0 to 2 (01 38 80) make 0x013880 = 80000; bytes 5 and 6 (64 00) make 0x6400 = 25600;
  // bytes 7 and 8 give 0x1234.
  const auto state = ReadTrackingState(
      true, Text({0x01, 0x38, 0x80, 0x7F, 0x05, 0x64, 0x00, 0x12, 0x34, 0xA7, 0x01}));
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->rateTimer, 80000u);
  EXPECT_EQ(state->rateFraction, 0x7F);
  EXPECT_EQ(state->indexByte, 5);
  EXPECT_EQ(state->pecIndex, 25600);
  EXPECT_EQ(state->nextCorrection, 0x1234);
  EXPECT_EQ(state->status, 0xA7);
  EXPECT_EQ(state->state, 1);
  EXPECT_TRUE(state->RateReported());
}

TEST(TrackingStateTest, UnusableReplies) {
  const std::string zeros(11, '\0');
  const auto idle = ReadTrackingState(true, zeros);
  ASSERT_TRUE(idle.has_value());
  EXPECT_FALSE(idle->RateReported());  // bytes 1..4 all zero
  EXPECT_TRUE(ReadTrackingState(true, Text({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}))->RateReported());

  EXPECT_FALSE(ReadTrackingState(false, zeros).has_value());       // refused
  EXPECT_FALSE(ReadTrackingState(true, "21").has_value());         // wrong size
  EXPECT_FALSE(ReadTrackingState(true, zeros + "x").has_value());  // wrong size
}

TEST(ParameterBlockTest, BytesAndTimerValuesLeastSignificantFirst) {
  std::string reply(48, '\0');
  reply[0] = static_cast<char>(0x80);
  reply[1] = static_cast<char>(0x38);
  reply[2] = static_cast<char>(0x01);
  reply[44] = static_cast<char>(0xFF);
  reply[47] = static_cast<char>(0x12);
  const auto block = ReadParameterBlock(true, reply);
  ASSERT_TRUE(block.has_value());
  // Bytes 0 to 3 (80 38 01 00) read as 0x00013880 = 80000; bytes 44 to 47 (FF 00 00 12) give
  // 0x120000FF.
  EXPECT_EQ(block->StoredLong(0), 80000u);
  EXPECT_EQ(block->StoredLong(44), 0x120000FFu);
  EXPECT_EQ(block->bytes[47], 0x12);
  // Offset 45 would need bytes 45 to 48, which is past the end of the block.
  EXPECT_THROW(block->StoredLong(45), DriverError);

  EXPECT_FALSE(ReadParameterBlock(false, reply).has_value());
  EXPECT_FALSE(ReadParameterBlock(true, reply.substr(1)).has_value());
}

}  // namespace
}  // namespace zelt::link
