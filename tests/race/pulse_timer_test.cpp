// The pulse timers over a backend whose ticks the test fires by hand: when a pulse ends, what a
// tick stops, and the races between a tick and a new pulse; then the asynchronous pulse export
// on a scripted controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/driver_state.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "motion/pulse_guiding.h"
#include "motion/pulse_timer.h"
#include "platform/timer_dispatcher.h"
#include "support/axis_control_probe.h"
#include "support/checks.h"
#include "support/fake_clock.h"
#include "support/manual_hires_backend.h"
#include "support/scripted_controller.h"
#include "support/thread_signal.h"

namespace zelt::motion {
namespace {

using Strings = std::vector<std::string>;
using test::ManualTicker;
using test::ThreadCounter;
using test::ThreadSignal;

// True once the ticker's worker has left for good, its last handler finished.
bool WaitReleased(const std::shared_ptr<ManualTicker>& ticker) {
  const auto deadline = std::chrono::steady_clock::now() + test::kGenerousWait;
  while (!ticker->Released()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

using test::Contains;

class PulseTimerTest : public ::testing::Test {
 protected:
  // A Delta pulse timer whose stop records its arguments.
  std::unique_ptr<PulseTimer> MakeTimer(std::function<void()> duringStop = {}) {
    return std::make_unique<PulseTimer>(mainThread, backend, false, true,
                                        [this, duringStop](bool alpha, bool delta) {
                                          if (duringStop) duringStop();
                                          {
                                            std::lock_guard<std::mutex> guard(lock);
                                            stopped.emplace_back(alpha, delta);
                                          }
                                          stops.Add();
                                        });
  }

  test::FakeClock clock;
  platform::TimerDispatcher mainThread{clock, test::FakeClock::kCountsPerSecond};
  test::ManualHiResBackend backend;
  std::mutex lock;
  std::vector<std::pair<bool, bool>> stopped;  // guarded by lock
  ThreadCounter stops;
};

TEST_F(PulseTimerTest, FirstTickStopsItsAxisOnceAndEndsThePulse) {
  auto timer = MakeTimer();
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Resolution(), 50);
  EXPECT_FALSE(timer->IsPulse());
  EXPECT_TRUE(backend.Tickers().empty());

  timer->StartPulse(std::chrono::milliseconds(200));
  EXPECT_TRUE(timer->IsPulse());
  const auto ticker = backend.Latest();
  ASSERT_NE(ticker, nullptr);
  EXPECT_EQ(ticker->intervalMs, 200);
  EXPECT_EQ(ticker->resolutionMs, 50);

  ticker->Fire();
  ASSERT_TRUE(stops.WaitFor(1));
  ASSERT_TRUE(WaitReleased(ticker));
  EXPECT_FALSE(timer->IsPulse());
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(backend.Tickers().size(), 1u);  // not reopened
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(stopped, (std::vector<std::pair<bool, bool>>{{false, true}}));
}

TEST_F(PulseTimerTest, NewPulseRestartsAFullPeriodEvenWithTheSameDuration) {
  auto timer = MakeTimer();
  timer->StartPulse(std::chrono::milliseconds(100));
  const auto first = backend.Latest();
  timer->StartPulse(std::chrono::milliseconds(100));
  const auto second = backend.Latest();
  ASSERT_NE(first, second);
  EXPECT_TRUE(first->Stopped());
  EXPECT_FALSE(second->Stopped());
  EXPECT_EQ(stops.Count(), 0);
  EXPECT_TRUE(timer->IsPulse());
  second->Fire();
  ASSERT_TRUE(stops.WaitFor(1));
  ASSERT_TRUE(WaitReleased(second));
  EXPECT_FALSE(timer->IsPulse());
}

TEST_F(PulseTimerTest, TickStillStoppingDoesNotEndTheNextPulse) {
  ThreadSignal inStop, release;
  auto timer = MakeTimer([&] {
    inStop.Set();
    release.Wait();
  });
  timer->StartPulse(std::chrono::milliseconds(100));
  const auto first = backend.Latest();
  first->Fire();
  ASSERT_TRUE(inStop.Wait());
  timer->StartPulse(
      std::chrono::milliseconds(100));  // the tick has closed its own timer: no wait for it
  release.Set();
  ASSERT_TRUE(WaitReleased(first));
  EXPECT_TRUE(timer->IsPulse());  // the second pulse is still running

  const auto second = backend.Latest();
  ASSERT_NE(first, second);
  second->Fire();
  ASSERT_TRUE(stops.WaitFor(2));
  ASSERT_TRUE(WaitReleased(second));
  EXPECT_FALSE(timer->IsPulse());
}

TEST_F(PulseTimerTest, TimerThatCannotStartLeavesNoPulse) {
  auto timer = MakeTimer();
  backend.SetFailing(true);
  EXPECT_THROW(timer->StartPulse(std::chrono::milliseconds(100)), timing::EHiResTimer);
  EXPECT_FALSE(timer->IsPulse());
}

// The asynchronous pulse export on a scripted controller, with the driver's own pulse timers.
class PulseGuidingTimers : public ::testing::Test {
 protected:
  PulseGuidingTimers() { state.pulses.CreateTimers(); }

  // Fires the latest tick and waits until its handler has finished.
  void Tick() {
    const auto ticker = driver.hiResBackend.Latest();
    ASSERT_NE(ticker, nullptr);
    ticker->Fire();
    ASSERT_TRUE(WaitReleased(ticker));
  }

  test::ScriptedController driver;
  DriverState& state = *driver.state;
};

TEST_F(PulseGuidingTimers, NoDurationSendsNothing) {
  EXPECT_TRUE(state.pulses.PulseGuideAscom(1, 1, 0, 0));
  EXPECT_TRUE(driver.Orders(true).empty());
  EXPECT_TRUE(driver.hiResBackend.Tickers().empty());
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
}

TEST_F(PulseGuidingTimers, TickEndsThePulseWithNominalRate) {
  EXPECT_TRUE(state.pulses.PulseGuideAscom(1, 0, 200, 0));
  EXPECT_EQ(driver.Orders(), Strings{"0 D"});
  EXPECT_TRUE(state.pulses.IsPulseGuiding());
  EXPECT_TRUE(state.pulses.AlphaTimer()->Enabled());
  EXPECT_FALSE(state.pulses.DeltaTimer()->Enabled());
  EXPECT_EQ(driver.hiResBackend.Latest()->intervalMs, 200);
  Tick();
  EXPECT_EQ(driver.Orders(), (Strings{"0 D", "0 S"}));
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  EXPECT_EQ(state.axes.StopPending(), 0);
}

// A pulse whose end failed has ended as a pulse, but its axis may still run: the host hears of
// it at its next question, once, whether the stop was silent or the correction's end itself
// went unacknowledged.
TEST_F(PulseGuidingTimers, AFailedPulseEndIsLoggedAndToldToTheHostOnce) {
  ASSERT_TRUE(state.pulses.PulseGuideAscom(0, 0, 0, 100));
  // The host moved Delta at a pointing speed meanwhile; then the controller fell silent.
  test::AxisControlProbe::SetMoveSpeed(state.axes, 1, kFastPointingSpeed);
  driver.silent = true;
  Tick();
  EXPECT_EQ(state.axes.StopPending(), 0);
  EXPECT_TRUE(Contains(driver.LogTexts(),
                       "(TTimerPulse) Exception dans TTimerPulse : Erreur lecture état mouvement "
                       "ZELT32, pas de réponse !"));
  EXPECT_EQ(test::ErrorOf([&] { state.pulses.IsPulseGuiding(); }),
            "Erreur lecture état mouvement ZELT32, pas de réponse !");
  EXPECT_FALSE(state.pulses.IsPulseGuiding());

  // The controller answers again, but not the Alpha pulse's NominalRate.
  driver.silent = false;
  driver.onWrite = [this](uint8_t order, int axis) {
    driver.silent = order == link::NominalRate && axis == link::kAlphaAxis;
  };
  ASSERT_TRUE(state.pulses.PulseGuideAscom(1, 0, 200, 0));
  EXPECT_TRUE(state.pulses.IsPulseGuiding());
  Tick();
  EXPECT_EQ(test::ErrorOf([&] { state.pulses.IsPulseGuiding(); }),
            "Erreur ZELT32, l'axe Alpha n'a pas repris la vitesse de suivi, la correction "
            "continue !");
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  // A new connection's timers start without the old failures.
  ASSERT_TRUE(state.pulses.PulseGuideAscom(1, 0, 200, 0));
  Tick();
  state.pulses.FreeTimers();
  state.pulses.CreateTimers();
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
}

TEST_F(PulseGuidingTimers, PulseWhoseTimerCannotStartIsStoppedAtOnce) {
  driver.hiResBackend.SetFailing(true);
  EXPECT_FALSE(state.pulses.PulseGuideAscom(0, 0, 0, 300));
  EXPECT_EQ(driver.Orders(), (Strings{"1 D", "1 S"}));
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  EXPECT_TRUE(Contains(driver.LogTexts(),
                       "(PulseGuideAscomDevice_DLL) Exception dans PulseGuideAscomDevice_DLL : "
                       "THiResTimer-> Unable to create a timer: Out of resources!"));
}

TEST_F(PulseGuidingTimers, WithoutTimersNothingMoves) {
  state.pulses.FreeTimers();
  EXPECT_FALSE(state.pulses.PulseGuideAscom(0, 0, 100, 0));
  EXPECT_TRUE(driver.Orders(true).empty());
  EXPECT_FALSE(state.pulses.IsPulseGuiding());
  EXPECT_TRUE(Contains(driver.LogTexts(), std::string("(PulseGuideAscomDevice_DLL) Exception dans "
                                                      "PulseGuideAscomDevice_DLL : ") +
                                              kNoPulseTimerText));
}

}  // namespace
}  // namespace zelt::motion
