// Many short asynchronous pulses whose ends race the host's moves and stops on a scripted
// controller. Run under ThreadSanitizer by the test script's tsan tier.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <thread>

#include "host/driver_state.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "motion/pulse_guiding.h"
#include "support/checks.h"
#include "support/scripted_controller.h"
#include "support/thread_signal.h"

namespace zelt::motion {
namespace {

using Kind = test::ScriptedSerialPorts::Event::Kind;

TEST(PulseStress, PulseEndsRacingHostMovesAndStops) {
  test::ScriptedController driver;
  DriverState& state = *driver.state;
  driver.state->log.SetEnabled(false);  // the port's exchanges are what races here
  state.pulses.CreateTimers();

  std::optional<test::FiringEveryTicker> deadlines(std::in_place, driver.hiResBackend);

  constexpr int kRounds = 1000;
  for (int i = 0; i < kRounds; ++i) {
    switch (i % 5) {
      case 0:
      case 3:
        EXPECT_TRUE(state.pulses.PulseGuideAscom(i & 1, i & 2, 1 + i % 7, (i % 3) * 5));
        break;
      case 1:
        state.axes.StartManualMove(static_cast<uint8_t>(i % 5), static_cast<uint8_t>(i % 4), false);
        break;
      case 2:
        state.axes.StopAxes(i & 1, i & 2);
        break;
      case 4:
        state.pulses.IsPulseGuiding();
        break;
    }
  }

  EXPECT_TRUE(test::SpinUntil([&] { return !state.pulses.IsPulseGuiding(); }));
  deadlines.reset();
  state.pulses.FreeTimers();
  EXPECT_EQ(state.axes.StopPending(), 0);

  // Each exchange stays whole: an order is read back before the next one is written, and every
  // order written is a status question, a stop or a frame with a good checksum.
  bool awaitingRead = false;
  int writes = 0;
  int workerStops = 0;  // stops the pulse timers sent from their own threads
  const std::thread::id host = std::this_thread::get_id();
  for (const auto& event : driver.ports.Events()) {
    if (event.kind == Kind::Write) {
      ASSERT_FALSE(awaitingRead) << "two orders written without a read between them";
      awaitingRead = true;
      ++writes;
      const auto& bytes = event.bytes;
      if (bytes.size() == 2) {
        EXPECT_TRUE(bytes[1] == link::StatusQuery || bytes[1] == link::StopOrder);
      } else {
        ASSERT_EQ(bytes.size(), link::kFrameSize);
        workerStops += event.thread != host && bytes[1] == link::NominalRate;
        EXPECT_TRUE(link::DecodeFrame(
                        std::span<const uint8_t, link::kFrameSize>(bytes.data(), link::kFrameSize))
                        .checksumOk);
      }
    } else if (event.kind == Kind::Read) {
      awaitingRead = false;
    }
  }
  EXPECT_GT(writes, kRounds);
  EXPECT_GT(workerStops, 0);
}

}  // namespace
}  // namespace zelt::motion
