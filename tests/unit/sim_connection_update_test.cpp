// The periodic update against the controller model on the fake clock: a tracking mount keeps
// its sky position, jumps are tolerated six times and the seventh is fatal, a silent controller
// stops the timers, and the tracking-state and PEC work wait for an idle Alpha axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "common/error.h"
#include "common/numbers.h"
#include "connection/connection.h"
#include "link/framed_orders.h"
#include "motion/pulse_timer.h"
#include "pointing/park_state.h"
#include "support/checks.h"
#include "support/sim_mount.h"

namespace zelt::connection {
namespace {

using test::SimMount;

constexpr double kArcsecond = 4.84813681109536e-6;  // radians
constexpr double kSimSiderealRate = 80000000.0 / 1495904;
constexpr int32_t kTurn = 4608000;

using Bytes = test::ScriptedSerialPorts::Bytes;

// A connected mount: fixed port COM1, fork mount, calibrated on (1.0, 0.5); buffers emptied by
// flushing the output (the default) unless `purge`.
struct Connected : SimMount {
  explicit Connected(bool purge = false, bool german = false) {
    auto store = settings.Open();
    store->WriteBool("Monture_Allemande", german);
    store->WriteInteger("Port", 1);
    store->WriteBool("FindAutoPort", false);
    store->WriteBool("PurgeCommMethod", purge);
    store->WriteBool("LogEnabled", true);
    store->WriteFloat("LastAlpha", 1.0);
    store->WriteFloat("LastDelta", 0.5);
    int32_t interval = 0;
    if (!state->connection.StartUp(interval, 0, 0.8, 0.1)) throw DriverError("no start-up");
  }
  Connection& connection() { return state->connection; }
  bool Sent(const std::string& name) {
    const auto orders = OrderNames();
    return std::find(orders.begin(), orders.end(), name) != orders.end();
  }
};

// A park under way without motion (its first slew a no-op).
class NoSlewPark final : public pointing::ParkActions {
 public:
  void Log(const std::string&) override {}
  bool Slew(const pointing::ParkTarget&) override { return true; }
  void StopAll() override {}
  void MarkParked() override {}
};

using test::UpdateError;

TEST(ConnectionUpdate, ATrackingMountKeepsItsSkyPositionAndTheConsoleSeesTheRates) {
  Connected m;
  m.AdvanceSeconds(1);
  ASSERT_TRUE(m.connection().UpdatePosition());
  m.AdvanceSeconds(600);
  ASSERT_TRUE(m.connection().UpdatePosition());
  const position::PositionRecord p = m.state->position.Position();
  EXPECT_NEAR(p.Alpha, 1.0, kArcsecond);
  EXPECT_NEAR(p.Delta, 0.5, kArcsecond);
  EXPECT_EQ(p.UpdatedAlpha, p.Alpha);
  EXPECT_EQ(p.PrevRawAlpha, p.RawAlpha);

  const diag::InfosConsoleVar console = m.state->console.values.Get();
  // The counter runs against the sky's sense with the default direction byte.
  EXPECT_NEAR(console.measuredAlphaRate, -kSimSiderealRate, 0.01);
  EXPECT_NEAR(console.measuredDeltaRate, 0, 1e-9);
  // The 24.8 fixed-point timer of the tracking state gives the rate itself.
  EXPECT_NEAR(console.controllerRate, kSimSiderealRate, 0.01);
  EXPECT_EQ(console.alphaCounter, p.RawAlpha);
  EXPECT_EQ(console.computedRate, m.state->trackingRate.Get());
}

// On a slow line (a USB adapter's latency, a network converter) each exchange takes tens of
// milliseconds and the Alpha count comes several exchanges into the reading: a calibration and
// the updates after it pair each count with the time it was answered, so a tracking mount stays
// where it was calibrated to the counter's step, whatever the line's pace and the reading's
// length (a reading read again after a late reply).
TEST(ConnectionUpdate, TheSkyPositionIsTheCountersOwnTimeOnASlowLine) {
  for (const int exchangeMs : {0, 30, 200}) {
    SCOPED_TRACE(exchangeMs);
    Connected m;
    int block = 0;
    m.line = [&](std::span<const uint8_t>, Bytes reply) {
      m.AdvanceSeconds(exchangeMs / 1000.0);
      // One reply in 25 late, held back past the reading's next order (read again).
      if (exchangeMs > 0 && ++block % 25 == 0) m.AdvanceSeconds(0.5);
      return reply;
    };
    ASSERT_TRUE(m.state->positionReader.Calibrate(2.0, 0.7));
    for (int i = 0; i < 4; ++i) {
      m.AdvanceSeconds(1);
      ASSERT_TRUE(m.connection().UpdatePosition());
      const position::PositionRecord p = m.state->position.Position();
      // Within the counter's step (0.28"): 30 ms of error would be 0.45".
      EXPECT_NEAR(p.Alpha, 2.0, 0.3 * kArcsecond) << "update " << i;
      EXPECT_NEAR(p.Delta, 0.7, kArcsecond);
    }
  }
}

TEST(ConnectionUpdate, AConfirmedJumpIsARealMoveAndALoneGlitchIsRejected) {
  Connected m;
  ASSERT_TRUE(m.connection().UpdatePosition());
  // The hand pad, between two polls: a fifth of a turn in Delta.
  m.Order(link::kDeltaAxis, link::framed::MoveSteps(kTurn / 5));
  m.AdvanceSeconds(60);
  const position::PositionRecord kept = m.state->position.Position();
  EXPECT_TRUE(m.connection().UpdatePosition());
  EXPECT_EQ(m.connection().JumpCount(), 1);
  EXPECT_EQ(m.state->position.Position().Delta, kept.Delta);  // one reading proves nothing
  m.AdvanceSeconds(1);
  EXPECT_TRUE(m.connection().UpdatePosition());
  EXPECT_EQ(m.connection().JumpCount(), 0);
  const position::PositionRecord moved = m.state->position.Position();
  EXPECT_EQ(moved.RawDelta, m.model().Axis(1).Counter(m.NowUs()));
  EXPECT_GT(std::fabs(moved.Delta - kept.Delta), 0.5);

  // A lone wild reading of the Delta counter's top byte, then the true one.
  m.AdvanceSeconds(1);
  bool once = true;
  m.line = [&](std::span<const uint8_t> w, Bytes reply) {
    if (once && w.size() == 2 && w[0] == 0xE1 && w[1] == link::CounterByteQuery + 3) {
      once = false;
      return Bytes{0x40};
    }
    return reply;
  };
  const position::PositionRecord before = m.state->position.Position();
  EXPECT_TRUE(m.connection().UpdatePosition());
  EXPECT_EQ(m.connection().JumpCount(), 1);
  EXPECT_EQ(m.state->position.Position().RawDelta, before.RawDelta);
  m.AdvanceSeconds(1);
  EXPECT_TRUE(m.connection().UpdatePosition());
  EXPECT_EQ(m.connection().JumpCount(), 0);
  EXPECT_EQ(m.state->position.Position().RawDelta, before.RawDelta);
}

TEST(ConnectionUpdate, GarbledReadingsAreToleratedSixTimesTheSeventhStopsTheTimers) {
  Connected m;
  ASSERT_TRUE(m.connection().UpdatePosition());
  // Each reading's Delta top byte is another wild value: no reading confirms the one before.
  uint8_t wild = 0x10;
  m.line = [&](std::span<const uint8_t> w, Bytes reply) {
    if (w.size() == 2 && w[0] == 0xE1 && w[1] == link::CounterByteQuery + 3)
      return Bytes{wild += 0x10};
    return reply;
  };
  for (int i = 1; i <= 6; ++i) {
    m.AdvanceSeconds(1);
    EXPECT_TRUE(m.connection().UpdatePosition());
    EXPECT_EQ(m.connection().JumpCount(), i);
  }
  m.state->backlashTimer.Timer()->SetEnabled(true);
  const std::string error = UpdateError(m.connection());
  EXPECT_EQ(error.rfind(std::string(kUpdateErrorPrefix) +
                            "Erreur critique de lecture des codeurs ZELT32, la différence entre 5 "
                            "lectures consécutives est trop importante :",
                        0),
            0u)
      << error;
  EXPECT_FALSE(m.state->backlashTimer.Running());
  // A new start-up starts the count again (the close's own reading is garbled too).
  m.connection().Shutdown();
  EXPECT_GT(m.connection().JumpCount(), 0);
  m.line = nullptr;
  int32_t interval = 0;
  ASSERT_TRUE(m.connection().StartUp(interval, 0, 0.8, 0.1));
  EXPECT_EQ(m.connection().JumpCount(), 0);
}

// The line holds back the reply to the write `at` past the read time-out: it comes during the
// order's second attempt, and that attempt's own reply behind it, into the next exchange.
struct LateReply {
  int at;
  int writes = 0;
  Bytes held;
  Bytes operator()(std::span<const uint8_t>, Bytes reply) {
    const int n = writes++;
    if (n == at) {
      held = reply;
      return {};
    }
    if (n == at + 1) held.insert(held.end(), reply.begin(), reply.end());
    return n == at + 1 ? held : reply;
  }
};

TEST(ConnectionUpdate, ALateReplyIsNeverTakenForTheNextOrdersAnswer) {
  for (bool purge : {false, true}) {
    SCOPED_TRACE(purge ? "purge" : "flush");
    Connected m(purge);
    m.AdvanceSeconds(1);
    m.line = LateReply{2, 0, {}};  // the Alpha counter's byte 2
    ASSERT_TRUE(m.connection().UpdatePosition());
    const position::PositionRecord p = m.state->position.Position();
    EXPECT_NEAR(p.RawAlpha, m.model().Axis(0).Counter(m.NowUs()), 2);
    EXPECT_EQ(p.RawDelta, m.model().Axis(1).Counter(m.NowUs()));
    EXPECT_EQ(m.connection().JumpCount(), 0);
    EXPECT_NEAR(p.Alpha, 1.0, kArcsecond);
    const auto log = m.LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "(RetrieveDataAlphaDelta_Internal) Lecture désynchronisée, relue"),
              log.end());
    // The next update finds the line in step again.
    m.line = nullptr;
    m.AdvanceSeconds(1);
    ASSERT_TRUE(m.connection().UpdatePosition());
    EXPECT_NEAR(m.state->position.Position().RawAlpha, m.model().Axis(0).Counter(m.NowUs()), 2);
  }
}

TEST(ConnectionUpdate, AnUpdateThatCannotReadInStepFailsAndKeepsThePosition) {
  Connected m;
  m.AdvanceSeconds(1);
  ASSERT_TRUE(m.connection().UpdatePosition());
  const position::PositionRecord before = m.state->position.Position();
  // Every first transmission of the Alpha counter's top byte is lost on the way.
  std::vector<uint8_t> last;
  m.line = [&](std::span<const uint8_t> w, Bytes reply) {
    const bool again = std::vector<uint8_t>(w.begin(), w.end()) == last;
    last.assign(w.begin(), w.end());
    if (w.size() == 2 && w[0] == 0xE0 && w[1] == link::CounterByteQuery + 3 && !again)
      return Bytes{};
    return reply;
  };
  m.AdvanceSeconds(1);
  EXPECT_EQ(UpdateError(m.connection()), std::string(kUpdateErrorPrefix) + kOutOfStepText);
  EXPECT_EQ(m.state->position.Position().RawAlpha, before.RawAlpha);
  EXPECT_EQ(m.state->position.Position().Alpha, before.Alpha);
}

TEST(ConnectionUpdate, ASilentControllerStopsTheTimersAndTheCloseStillWorks) {
  Connected m;
  // A park under way, its backlash compensation saved on and switched off for the park.
  NoSlewPark actions;
  m.state->park.Sequence().Start(0, 0, 0, actions);
  m.state->park.KeepBacklash(true);
  m.state->settings.backlash.Backlash_Activated = false;
  m.state->park.timer().Timer()->SetEnabled(true);
  ASSERT_TRUE(m.state->consoleTimer.Timer());
  m.state->consoleTimer.Timer()->SetEnabled(true);
  m.silent = true;
  const int writes = m.ports.Count(test::ScriptedSerialPorts::Event::Kind::Write);
  EXPECT_EQ(UpdateError(m.connection()),
            std::string(kUpdateErrorPrefix) +
                "Le port COM ne répond plus, pas de communication avec ZELT32....");
  // A dead line costs one exchange, its three attempts.
  EXPECT_EQ(m.ports.Count(test::ScriptedSerialPorts::Event::Kind::Write) - writes, 3);
  EXPECT_FALSE(m.state->park.timer().Running());
  // Without its timer the park would stay "parking" for ever: it ends, compensation back on.
  EXPECT_FALSE(m.state->park.Parking());
  EXPECT_TRUE(m.state->settings.backlash.Backlash_Activated);
  EXPECT_FALSE(m.state->pulses.AlphaTimer()->Enabled());
  // The console goes on refreshing: it shows the state once the line is back.
  EXPECT_TRUE(m.state->consoleTimer.Running());
  const int beforeClose = m.ports.Count(test::ScriptedSerialPorts::Event::Kind::Write);
  m.connection().Shutdown();
  // The close does not ask a line found silent again.
  EXPECT_EQ(m.ports.Count(test::ScriptedSerialPorts::Event::Kind::Write), beforeClose);
  EXPECT_FALSE(m.connection().IsOpen());
  EXPECT_EQ(m.ports.OpenCount(), 0u);
}

// A GoTo reads the position as the update does: a dead line met there stops the timers too, and
// nothing moves.
TEST(ConnectionUpdate, AGoToThatFindsTheCountersSilentStopsTheTimersAndMovesNothing) {
  Connected m;
  m.state->backlashTimer.Timer()->SetEnabled(true);
  m.state->park.timer().Timer()->SetEnabled(true);
  // The status questions are answered, the counter questions never.
  m.line = [](std::span<const uint8_t> w, Bytes reply) {
    const bool counter =
        w.size() == 2 && w[1] >= link::CounterByteQuery && w[1] < link::CounterByteQuery + 4;
    return counter ? Bytes{} : reply;
  };
  m.ForgetOrders();
  double ra = 1.3;
  EXPECT_EQ(test::ErrorOf([&] { m.state->slewing->Start(ra, 0.2, 0.8, 0.1); }),
            std::string(kUpdateErrorPrefix) + kPortSilentText);
  EXPECT_FALSE(m.state->backlashTimer.Running());
  EXPECT_FALSE(m.state->park.timer().Running());
  EXPECT_FALSE(m.state->pulses.AlphaTimer()->Enabled());
  EXPECT_FALSE(m.Sent("MoveSteps"));
}

// The next start-up calibrates on the stored position: it is where the mount is at the close,
// not where the host's last poll found it (a move it did not follow, a jump not yet confirmed).
TEST(ConnectionUpdate, TheCloseStoresWhereTheMountIsNotTheLastPoll) {
  for (const int32_t steps : {kTurn / 20, -kTurn / 5}) {
    SCOPED_TRACE(steps);
    Connected m;
    ASSERT_TRUE(m.connection().UpdatePosition());
    m.Order(link::kDeltaAxis, link::framed::MoveSteps(steps));
    m.AdvanceSeconds(60);
    if (std::abs(steps) > kTurn / 10) {
      ASSERT_TRUE(m.connection().UpdatePosition());  // rejected: one reading proves nothing
      ASSERT_EQ(m.connection().JumpCount(), 1);
      m.AdvanceSeconds(1);
    }
    m.connection().Shutdown();
    const double moved = 0.5 + kTwoPi * steps / kTurn;
    EXPECT_NEAR(m.settings.Open()->ReadFloat("LastDelta"), moved, kArcsecond);
  }
}

// The side is stored for the next start-up; a store that cannot take it costs the side, not
// the update.
TEST(ConnectionUpdate, AStoreThatCannotBeWrittenDoesNotFailTheUpdate) {
  Connected m(false, true);
  ASSERT_FALSE(m.state->position.TubeWest());
  m.state->position.SetTubeWest(true);  // the update finds the tube east: the side changes
  m.settings.FailWrites(true);
  EXPECT_TRUE(m.connection().UpdatePosition());
  EXPECT_FALSE(m.state->position.TubeWest());
  const auto log = m.LogTexts();
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& line) {
                           return line.rfind(
                                      "(RetrieveDataAlphaDelta_Internal) Côté du tube non "
                                      "enregistré : ",
                                      0) == 0;
                         }),
            log.end());
}

TEST(ConnectionUpdate, AMovingAlphaAxisGetsNoTrackingQueryNorPecOrdersUntilIdle) {
  Connected m;
  m.state->console.requests.Set({true, false, true, false});  // activate, erase
  m.state->link.Send(link::framed::MoveSteps(kTurn / 50), link::kAlphaAxis);
  m.AdvanceSeconds(0.5);
  m.ForgetOrders();
  const int32_t rawBefore = m.state->position.Position().RawAlpha;
  ASSERT_TRUE(m.connection().UpdatePosition());
  EXPECT_NE(m.state->position.Position().RawAlpha, rawBefore);  // still updated
  EXPECT_FALSE(m.Sent("TrackingStateQuery"));
  EXPECT_FALSE(m.Sent("MemoryByteWrite"));
  EXPECT_FALSE(m.Sent("PecErase"));

  m.AdvanceSeconds(60);
  m.ForgetOrders();
  ASSERT_TRUE(m.connection().UpdatePosition());
  std::vector<std::string> orders = m.OrderNames();
  orders.erase(std::remove(orders.begin(), orders.end(), "CounterByteQuery"), orders.end());
  EXPECT_EQ(orders,
            (std::vector<std::string>{"TrackingStateQuery", "MemoryByteWrite", "PecErase"}));
  const diag::PecRequests left = m.state->console.requests.Get();
  EXPECT_FALSE(left.activate || left.erase);
}

TEST(ConnectionUpdate, KingSendsTheCorrectedRateWhileTheAlphaAxisIsIdle) {
  Connected m;
  m.state->settings.King_Activated = true;
  m.ForgetOrders();
  ASSERT_TRUE(m.connection().UpdatePosition());
  EXPECT_TRUE(m.Sent("SetRate"));
  const double computed = m.state->console.values.Get().computedRate;
  EXPECT_NE(computed, m.state->trackingRate.Get());
  EXPECT_NEAR(computed, kSimSiderealRate, kSimSiderealRate * 0.01);
}

// A parked or parking mount gets no rate: a controller restarts its motor on SetRate.
TEST(ConnectionUpdate, KingAndPecLeaveAParkedMountStill) {
  for (const bool parking : {false, true}) {
    SCOPED_TRACE(parking ? "parking" : "parked");
    Connected m;
    m.state->settings.King_Activated = m.state->settings.PEC_Activated = true;
    if (parking) {
      NoSlewPark actions;
      m.state->park.Sequence().Start(0, 0, 0, actions);
    } else {
      m.state->park.SetParked(true);
    }
    m.ForgetOrders();
    ASSERT_TRUE(m.connection().UpdatePosition());
    EXPECT_FALSE(m.Sent("SetRate"));
  }
}

}  // namespace
}  // namespace zelt::connection
