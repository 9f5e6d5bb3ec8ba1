// How long a guiding pulse lasts on a line whose exchanges take time: the pulse runs from the
// move order's write to the stop order's write, so the move's round trip (its reply, the line)
// does not lengthen it. The fake clock advances while a correction move is on the line.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/driver_state.h"
#include "link/orders.h"
#include "motion/pulse_guiding.h"
#include "support/scripted_controller.h"

namespace zelt::motion {
namespace {

constexpr int64_t kMoveRoundTripUs = 6000;  // a framed order and its acknowledge, and more

struct Sent {
  std::string order;  // "<axis> <letter>"
  int64_t sleptMs;    // the fake clock's sleeps before the write
};

// Answers as an idle controller; a correction move costs kMoveRoundTripUs of clock time after
// its write has started.
class SlowMoveLine {
 public:
  explicit SlowMoveLine(test::ScriptedController& driver, int64_t roundTripUs = kMoveRoundTripUs)
      : driver_(driver) {
    start_ = driver.clock.SleptMilliseconds();
    driver.ports.SetResponder([this, roundTripUs](std::span<const uint8_t> written) {
      const uint8_t order = written.size() >= 2 ? written[1] : 0;
      if (written.size() >= 2 && order != link::StatusQuery) {
        std::lock_guard<std::mutex> guard(lock_);
        sent_.push_back({std::to_string(written[0] - link::kAddressBase) + " " +
                             std::string(1, static_cast<char>(order)),
                         driver_.clock.SleptMilliseconds() - start_});
      }
      if (order == link::ManualMoveD || order == link::ManualMoveQ)
        driver_.clock.AdvanceMicroseconds(roundTripUs);
      return test::ScriptedSerialPorts::Bytes{order == link::StatusQuery ? uint8_t{1}
                                                                         : link::kAcknowledge};
    });
  }

  std::vector<Sent> Sends() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sent_;
  }

 private:
  test::ScriptedController& driver_;
  mutable std::mutex lock_;
  std::vector<Sent> sent_;
  int64_t start_ = 0;
};

TEST(PulseTiming, AsynchronousPulseIsTimedFromTheMoveWrite) {
  struct Case {
    uint16_t ms;
    int64_t firstTickUs;  // the pulse timer's end, to the microsecond
    int32_t interval;     // its interval, the same in whole milliseconds
  };
  // The move's round trip is 6.4 ms: the end is not rounded to whole milliseconds. A pulse
  // shorter than the round trip still gets a timer (of 1 µs, interval 1 ms).
  for (const Case c : {Case{200, 193600, 194}, Case{20, 13600, 14}, Case{6, 1, 1}, Case{3, 1, 1}}) {
    SCOPED_TRACE(c.ms);
    test::ScriptedController driver;
    SlowMoveLine line(driver, 6400);
    DriverState& state = *driver.state;
    state.pulses.CreateTimers();
    ASSERT_TRUE(state.pulses.PulseGuideAscom(1, 0, c.ms, 0));
    ASSERT_NE(driver.hiResBackend.Latest(), nullptr);
    EXPECT_EQ(driver.hiResBackend.Latest()->firstTickUs, c.firstTickUs);
    EXPECT_EQ(driver.hiResBackend.Latest()->intervalMs, c.interval);
    EXPECT_TRUE(state.pulses.IsPulseGuiding());
    state.pulses.FreeTimers();
  }
}

TEST(PulseTiming, SynchronousPulsesEndEachAtItsOwnMoveWritePlusItsLength) {
  test::ScriptedController driver;
  SlowMoveLine line(driver);
  // Alpha's move is written at 0 and Delta's 6 ms later; the clock stands 12 ms on when both
  // are out. Alpha ends at 100 ms (88 ms slept), Delta at 306 ms (206 ms more).
  driver.state->pulses.PulseGuide(0, 1, 100, 300);
  const std::vector<Sent> sent = line.Sends();
  ASSERT_EQ(sent.size(), 4u);
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"0 Q", 0}, {"1 Q", 0}, {"0 S", 88}, {"1 S", 294}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sent[i].order, expected[i].first) << i;
    EXPECT_EQ(sent[i].sleptMs, expected[i].second) << i;
  }
}

}  // namespace
}  // namespace zelt::motion
