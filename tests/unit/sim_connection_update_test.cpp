// The periodic update against the controller model on the fake clock: a tracking mount keeps
// its sky position, jumps are tolerated six times and the seventh is fatal, a silent controller
// stops the timers, and the tracking-state and PEC work wait for an idle Alpha axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "connection/connection.h"
#include "link/framed_orders.h"
#include "motion/pulse_timer.h"
#include "support/checks.h"
#include "support/sim_mount.h"

namespace zelt::connection {
namespace {

using test::SimMount;

constexpr double kArcsecond = 4.84813681109536e-6;  // radians
constexpr double kSimSiderealRate = 80000000.0 / 1495904;
constexpr int32_t kTurn = 4608000;

// A connected mount: fixed port COM1, fork mount, calibrated on (1.0, 0.5).
struct Connected : SimMount {
  Connected() {
    auto store = settings.Open();
    store->WriteInteger("Port", 1);
    store->WriteBool("FindAutoPort", false);
    store->WriteFloat("LastAlpha", 1.0);
    store->WriteFloat("LastDelta", 0.5);
    int32_t interval = 0;
    if (!state->connection.InitCodeurs(interval, 0, 0.8, 0.1)) throw DriverError("no start-up");
  }
  Connection& connection() { return state->connection; }
  bool Sent(const std::string& name) {
    const auto orders = OrderNames();
    return std::find(orders.begin(), orders.end(), name) != orders.end();
  }
};

using test::UpdateError;

TEST(ConnectionUpdate, ATrackingMountKeepsItsSkyPositionAndTheConsoleSeesTheRates) {
  Connected m;
  m.AdvanceSeconds(1);
  ASSERT_TRUE(m.connection().RetrieveDataAlphaDelta());
  m.AdvanceSeconds(600);
  ASSERT_TRUE(m.connection().RetrieveDataAlphaDelta());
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
  EXPECT_EQ(console.computedRate, m.state->settings.SpeedIntZELT.V_Guidage_AD);
}

TEST(ConnectionUpdate, JumpsAreToleratedSixTimesAndTheSeventhStopsTheTimers) {
  Connected m;
  ASSERT_TRUE(m.connection().RetrieveDataAlphaDelta());
  const auto jump = [&](int32_t steps) {
    m.state->link.Send(link::framed::MoveSteps(steps), link::kDeltaAxis);
    m.AdvanceSeconds(120);  // the slew ends
  };
  jump(kTurn / 5);
  const position::PositionRecord kept = m.state->position.Position();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(m.connection().RetrieveDataAlphaDelta());
    EXPECT_EQ(m.connection().JumpCount(), i);
  }
  EXPECT_EQ(m.state->position.Position().RawDelta, kept.RawDelta);
  EXPECT_EQ(m.state->position.Position().Delta, kept.Delta);

  jump(-kTurn / 5);  // back: an accepted reading resets the count
  EXPECT_TRUE(m.connection().RetrieveDataAlphaDelta());
  EXPECT_EQ(m.connection().JumpCount(), 0);

  jump(kTurn / 5);
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(m.connection().RetrieveDataAlphaDelta());
  m.state->backlashTimer.Timer()->SetEnabled(true);
  const std::string error = UpdateError(m.connection());
  EXPECT_EQ(error.rfind(std::string(kUpdateErrorPrefix) +
                            "Erreur critique de lecture des codeurs ZELT32, la différence entre 5 "
                            "lectures consécutives est trop importante :",
                        0),
            0u)
      << error;
  EXPECT_FALSE(m.state->backlashTimer.Running());
}

TEST(ConnectionUpdate, ASilentControllerStopsTheTimersAndTheCloseStillWorks) {
  Connected m;
  m.state->park.timer().Timer()->SetEnabled(true);
  m.silent = true;
  EXPECT_EQ(UpdateError(m.connection()),
            std::string(kUpdateErrorPrefix) +
                "Le port COM ne répond plus, pas de communication avec ZELT32....");
  EXPECT_FALSE(m.state->park.timer().Running());
  EXPECT_FALSE(m.state->pulses.AlphaTimer()->Enabled());
  m.connection().CloseCodeurs();
  EXPECT_FALSE(m.connection().IsOpen());
  EXPECT_EQ(m.ports.OpenCount(), 0u);
}

TEST(ConnectionUpdate, AMovingAlphaAxisGetsNoTrackingQueryNorPecOrdersUntilIdle) {
  Connected m;
  m.state->console.requests.Set({true, false, true, false});  // activate, erase
  m.state->link.Send(link::framed::MoveSteps(kTurn / 50), link::kAlphaAxis);
  m.AdvanceSeconds(0.5);
  m.ForgetOrders();
  const int32_t rawBefore = m.state->position.Position().RawAlpha;
  ASSERT_TRUE(m.connection().RetrieveDataAlphaDelta());
  EXPECT_NE(m.state->position.Position().RawAlpha, rawBefore);  // still updated
  EXPECT_FALSE(m.Sent("TrackingStateQuery"));
  EXPECT_FALSE(m.Sent("MemoryByteWrite"));
  EXPECT_FALSE(m.Sent("PecErase"));

  m.AdvanceSeconds(60);
  m.ForgetOrders();
  ASSERT_TRUE(m.connection().RetrieveDataAlphaDelta());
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
  ASSERT_TRUE(m.connection().RetrieveDataAlphaDelta());
  EXPECT_TRUE(m.Sent("SetRate"));
  const double computed = m.state->console.values.Get().computedRate;
  EXPECT_NE(computed, m.state->settings.SpeedIntZELT.V_Guidage_AD);
  EXPECT_NEAR(computed, kSimSiderealRate, kSimSiderealRate * 0.01);
}

}  // namespace
}  // namespace zelt::connection
