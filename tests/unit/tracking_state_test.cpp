/*
 * Tests how a controller's tracking reply becomes a reading and then the console's values, and how
 * queued PEC requests become orders. Reply builds a link::TrackingState with fixed index,
 * correction, status and state bytes around a chosen rate timer and fraction. ReadTracking turns
 * it into a TrackingReading, which ApplyTrackingToConsole writes into diag::InfosConsoleVar.
 * ParkedAtStartup reads the same reply, and TakePecOrders drains the request flags into framed
 * orders.
 */
#include "connection/tracking_state.h"

#include <gtest/gtest.h>

#include "connection/pec_requests.h"
#include "link/framed_orders.h"

namespace zelt::connection {
namespace {

// Only the rate timer and fraction vary. The other fields are fixed so the reading tests can trace
// them: pecIndex 4660 and nextCorrection 0x0100 are expected to read back as 4660 and 512, and
// status 0xA7 as the nibble 7 with the whole byte kept.
link::TrackingState Reply(uint32_t timer, uint8_t fraction) {
  link::TrackingState s;
  s.rateTimer = timer;
  s.rateFraction = fraction;
  s.indexByte = 5;
  s.pecIndex = 4660;
  s.nextCorrection = 0x0100;
  s.status = 0xA7;
  s.state = 1;
  return s;
}

// The rate is 80000000 over the timer read as 24.8 fixed point, timer + fraction/256. For example
// 80000 with fraction 0 gives 80000000 / 80000 = 1000, and fraction 128 adds half a count,
// 80000.5. The largest timer 0xFFFFFF with fraction 0xFF and the zero timer with fraction 1 bound
// the range.
TEST(TrackingState, ControllerRateIsA24Dot8TimerValue) {
  const struct {
    uint32_t timer;
    uint8_t fraction;
    double rate;
  } cases[] = {
      {80000, 0, 1000.0},
      {80000, 128, 80000000.0 * 256 / (80000 * 256 + 128)},
      {5318, 230, 80000000.0 / (5318 + 230 / 256.0)},  // a sidereal rate near 15.04
      {0, 1, 80000000.0 * 256},
      {0xFFFFFF, 0xFF, 80000000.0 * 256 / (16777215.0 * 256 + 255)},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ControllerRate(Reply(c.timer, c.fraction)), c.rate) << c.timer;
  }
}

// With the Alpha direction true, the index and next correction read as sent. With it false, both
// are counted back from 25600: 4660 reads 20940 and 512 reads 25088.
TEST(TrackingState, ReadingFollowsTheAlphaDirection) {
  const TrackingReading direct = ReadTracking(Reply(80000, 0), true);
  EXPECT_TRUE(direct.rateReported);
  EXPECT_DOUBLE_EQ(direct.controllerRate, 1000);
  EXPECT_EQ(direct.pecIndex, 4660);
  EXPECT_EQ(direct.indexByte, 5);
  EXPECT_EQ(direct.nextCorrection, 512);
  EXPECT_EQ(direct.statusNibble, 7);
  EXPECT_EQ(direct.statusByte, 0xA7);
  EXPECT_EQ(direct.parkedByte, 1);

  const TrackingReading inverse = ReadTracking(Reply(80000, 0), false);
  EXPECT_EQ(inverse.pecIndex, 25600 - 4660);
  EXPECT_EQ(inverse.nextCorrection, 25600 - 512);
}

// A reply whose timer and fraction are both zero reports no rate. The console then keeps its
// controller rate, index byte and next correction, while its status and parked values are still
// replaced.
TEST(TrackingState, UnreportedRateKeepsTheConsoleTrackingValues) {
  diag::InfosConsoleVar console;
  console.controllerRate = 15.04;
  console.indexByte = 9;
  console.nextCorrection = 300;
  console.statusNibble = 4;

  // Acknowledged but bytes 1..4 all zero: only the status and parked bytes change.
  const TrackingReading idle = ReadTracking(Reply(0, 0), true);
  EXPECT_FALSE(idle.rateReported);
  ApplyTrackingToConsole(console, idle);
  EXPECT_EQ(console.controllerRate, 15.04);
  EXPECT_EQ(console.indexByte, 9);
  EXPECT_EQ(console.nextCorrection, 300);
  EXPECT_EQ(console.statusNibble, 7);
  EXPECT_EQ(console.statusByte, 0xA7);
  EXPECT_EQ(console.parkedByte, 1);

  // Not acknowledged: the status and parked bytes read 0.
  ApplyTrackingToConsole(console, ReadTracking(std::nullopt, true));
  EXPECT_EQ(console.controllerRate, 15.04);
  EXPECT_EQ(console.statusNibble, 0);
  EXPECT_EQ(console.statusByte, 0);
  EXPECT_EQ(console.parkedByte, 0);

  ApplyTrackingToConsole(console, ReadTracking(Reply(80000, 0), true));
  EXPECT_EQ(console.controllerRate, 1000);
  EXPECT_EQ(console.indexByte, 5);
  EXPECT_EQ(console.nextCorrection, 512);
}

// Among the cases shown, only state byte 1 counts as parked, whatever the rate fields hold. States
// 0 and 2 and a missing reply do not.
TEST(TrackingState, ParkedAtStartup) {
  link::TrackingState parked = Reply(0, 0);
  EXPECT_TRUE(ParkedAtStartup(parked));  // no rate needed: the mount is not tracking
  parked.state = 2;
  EXPECT_FALSE(ParkedAtStartup(parked));
  parked.state = 0;
  EXPECT_FALSE(ParkedAtStartup(parked));
  EXPECT_FALSE(ParkedAtStartup(std::nullopt));
}

// Each set flag yields one order, in the order activate, deactivate, erase, record: the first two
// write 1 and 0 to memory byte 47. Every flag taken is cleared, so a second call returns nothing.
TEST(PecRequests, QueuedRequestsBecomeOrdersInFixedOrder) {
  diag::PecRequests requests{true, true, true, true};
  const auto orders = TakePecOrders(requests);
  ASSERT_EQ(orders.size(), 4u);
  const link::FramedOrder expected[] = {link::framed::MemoryByteWrite(47, 1),
                                        link::framed::MemoryByteWrite(47, 0),
                                        link::framed::PecErase(), link::framed::PecRecord()};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(orders[i].bytes, expected[i].bytes) << i;
    EXPECT_EQ(orders[i].size, expected[i].size) << i;
  }
  EXPECT_FALSE(requests.activate || requests.deactivate || requests.erase || requests.record);
  EXPECT_TRUE(TakePecOrders(requests).empty());

  diag::PecRequests one;
  one.erase = true;
  const auto erase = TakePecOrders(one);
  ASSERT_EQ(erase.size(), 1u);
  // The erase order alone is produced, and its first byte is 'e'.
  EXPECT_EQ(erase[0].bytes[0], 'e');
  EXPECT_FALSE(one.erase);
}

}  // namespace
}  // namespace zelt::connection
