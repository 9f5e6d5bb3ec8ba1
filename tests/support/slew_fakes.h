// Fakes of what a slew and a park reach of the driver (pointing/slew_execution.h,
// pointing/park_execution.h), recording what they are asked, and a fixture that assembles a
// SlewExecution and a ParkExecution around them on a fake clock. Single thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/settings_records.h"
#include "diag/log.h"
#include "platform/timer_dispatcher.h"
#include "pointing/park_execution.h"
#include "pointing/park_state.h"
#include "pointing/slew_execution.h"
#include "position/position_tracker.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"

namespace zelt::test {

// Orders as "move <alpha> <delta>", "axe <axis> <steps>", "stop <axis>", "stopall", "track",
// "halt" (StopMoving with an axis moving). A move whose ticket a stop (Revoke) has made void is
// not recorded.
class FakeSlewAxes final : public pointing::SlewAxes {
 public:
  std::vector<std::string> orders;
  bool moving[2] = {false, false};   // the controller's status
  bool takeUpPending = false;        // AxisBusy of both axes besides `moving`
  bool failMoves = false;            // the next moves raise
  uint64_t stops = 0;                // Revoke calls
  std::function<void()> beforeMove;  // runs once, inside the next move's wait
  std::function<void()> onRevoke;    // the driver's stop actions

  motion::OrderTicket Decide() override { return {stops}; }
  bool Revoked(const motion::OrderTicket& ticket) override { return ticket.stops != stops; }
  void Revoke() override {
    ++stops;
    if (onRevoke) onRevoke();
  }
  void StopMoving() override {
    if (!moving[0] && !moving[1]) return;
    orders.push_back("halt");
    moving[0] = moving[1] = false;
  }
  bool MoveAxis(int axis, int32_t steps, const motion::OrderTicket& ticket) override {
    Fail();
    if (beforeMove) std::exchange(beforeMove, nullptr)();
    if (Revoked(ticket)) return false;
    orders.push_back("axe " + std::to_string(axis) + " " + std::to_string(steps));
    return true;
  }
  void Move(int32_t alphaSteps, int32_t deltaSteps, const motion::OrderTicket& ticket) override {
    Fail();
    if (beforeMove) std::exchange(beforeMove, nullptr)();
    if (Revoked(ticket)) return;
    orders.push_back("move " + std::to_string(alphaSteps) + " " + std::to_string(deltaSteps));
  }
  bool AxisBusy(int axis) override { return moving[axis] || takeUpPending; }
  bool AxisMoving(int axis) override { return moving[axis]; }
  void StopOrder(int axis) override { orders.push_back("stop " + std::to_string(axis)); }
  void StopAll() override { orders.push_back("stopall"); }
  void StartTracking() override { orders.push_back("track"); }

 private:
  void Fail() const {
    if (failMoves) throw std::runtime_error("no answer");
  }
};

// Adds `extra` steps to both axes when armed, as an overshoot would.
class FakeSlewBacklash final : public pointing::SlewBacklash {
 public:
  int32_t extra = 0;
  bool overshot = false;
  bool dropped = false;
  bool deltaPositive = false;

  pointing::SlewSteps Apply(pointing::SlewSteps steps,
                            const motion::BacklashSlewContext&) override {
    overshot = extra != 0;
    return {steps.alpha + extra, steps.delta + extra};
  }
  bool StartTakeUp(const motion::OrderTicket&) override {
    takeUpStarted = overshot;
    return overshot;
  }
  bool takeUpStarted = false;
  std::optional<std::string> TakeFailure() override { return std::exchange(failure, {}); }
  void Drop() override { dropped = true; }
  std::optional<std::string> failure;
  bool LastDeltaOvershootPositive() const override { return deltaPositive; }
};

class FakeSecondTimer final : public pointing::SecondTimer {
 public:
  bool running = false;
  void Start() override { running = true; }
  void Stop() override { running = false; }
  bool Running() const override { return running; }
};

class FakeParkStore final : public pointing::ParkStore {
 public:
  std::optional<ParkSettings> stored;
  std::vector<std::pair<double, double>> calibrations;

  void StorePark(const ParkSettings& park) override { stored = park; }
  ParkSettings ReadPark() override { return stored.value_or(ParkSettings{}); }
  void Calibrate(double ra, double dec) override { calibrations.emplace_back(ra, dec); }
};

class SlewFixture {
 public:
  SlewFixture();

  // The right ascension of hour angle `hourAngle` now at the site.
  double RaAt(double hourAngle) const;
  // Puts the mount at that hour angle and declination (the next refresh reports it).
  void PointAt(double hourAngle, double declination);
  std::vector<std::string> LogTexts() const;

  FakeClock clock;
  TempFolder documents;
  Log log{clock, documents.path()};
  SettingsRecords settings;
  position::PositionTracker position;
  FakeSlewAxes axes;
  FakeSlewBacklash backlash;
  FakeSecondTimer delayTimer;
  FakeSecondTimer parkTimer;
  FakeParkStore store;
  platform::TimerDispatcher windowTimers{clock, FakeClock::kCountsPerSecond};
  pointing::ParkState park{windowTimers};
  bool refreshWorks = true;
  std::vector<pointing::FlipColour> asked;
  pointing::FlipAnswer flipAnswer = pointing::FlipAnswer::GiveUp;
  std::vector<bool> storedSides;
  std::unique_ptr<pointing::SlewExecution> slew;
  std::unique_ptr<pointing::ParkExecution> parking;
};

}  // namespace zelt::test
