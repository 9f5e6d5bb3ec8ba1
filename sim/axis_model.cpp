/*
 * Simulates one axis by integrating piecewise-constant accelerations. Every member taking nowUs,
 * PowerUp aside, first calls Advance, which brings the clock to nowUs and steps two ramps side by
 * side, the held rate's and the move plan's, adding each one's travel to its own Steps. Orders
 * only set targets (held_, correction_, a new plan_) and leave the ramping to Advance. The shaft
 * is the sum of both travels, and the counter is derived from it through a base pair that
 * SyncDirection rebases when the direction byte changes.
 */
#include "sim/axis_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelt::sim {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// Ramps that take a move running at `v` over the distance `d` and leave it at rest, at
// acceleration `a`, never faster than `vmax` (unless it already was, then it first slows down).
// Works in the frame where the distance is positive; a move running the wrong way brakes first,
// one too fast to stop in time brakes past the goal and comes back.
template <typename Plan>
void AppendMove(Plan& plan, double v, double d, double a, double vmax) {
  // The frame's sign follows d, or for d = 0 the current velocity, so a zero-distance plan keeps
  // the motion's own direction.
  const double s = d > 0 ? 1.0 : d < 0 ? -1.0 : (v >= 0 ? 1.0 : -1.0);
  double u = s * v;
  double distance = s * d;
  if (u < 0) {
    // Running away from the goal: braking to rest takes −u/a seconds and carries the axis u²/2a
    // further off, e.g. u = −100, a = 1000 gives 0.1 s and 5 more steps to cover.
    plan.push_back({s * a, -u / a});
    distance += u * u / (2 * a);
    u = 0;
  }
  if (u > vmax) {
    plan.push_back({-s * a, (u - vmax) / a});
    distance -= (u * u - vmax * vmax) / (2 * a);
    u = vmax;
  }
  const double braking = u * u / (2 * a);
  if (braking > distance) {
    // Cannot stop in time: brake to rest past the goal, then plan from rest back over the
    // overshoot (distance − braking, negative); starting from rest, the recursion ends in the
    // triangle or trapezoid below.
    plan.push_back({-s * a, u / a});
    AppendMove(plan, 0.0, s * (distance - braking), a, vmax);
    return;
  }
  // Triangle peak: rising from u and falling to 0 cover (peak² − u²)/2a + peak²/2a = distance.
  // E.g. u = 0, a = 1000, distance 1000 gives peak 1000; with vmax 500 the trapezoid instead ramps
  // 125 steps up, cruises 750 in 1.5 s and ramps 125 down.
  const double peak = std::sqrt(a * distance + u * u / 2);
  if (peak <= vmax) {
    plan.push_back({s * a, (peak - u) / a});
    plan.push_back({-s * a, peak / a});
  } else {
    const double rising = (vmax * vmax - u * u) / (2 * a);
    const double falling = vmax * vmax / (2 * a);
    plan.push_back({s * a, (vmax - u) / a});
    plan.push_back({0.0, (distance - rising - falling) / vmax});
    plan.push_back({-s * a, vmax / a});
  }
}

}  // namespace

void AxisModel::Steps::Add(double distance) {
  fraction += distance;
  // Flooring keeps 0 ≤ fraction < 1 for negative distances too: fraction 0.25 plus −0.5 is −0.25,
  // floor −1, so whole drops by 1 and fraction becomes 0.75.
  const double wholePart = std::floor(fraction);
  whole += static_cast<int64_t>(wholePart);
  fraction -= wholePart;
}

AxisModel::AxisModel(int axis) : axis_(axis) {
  PowerUp(DefaultMemory(), 0, false, 0);
}

void AxisModel::PowerUp(const Memory& memory, int32_t counter, bool parked, int64_t nowUs) {
  memory_ = memory;
  lastUs_ = nowUs;
  heldTravel_ = moveTravel_ = Steps{};
  sense_ = memory_[address::kDirection] == 1 ? 1 : -1;
  counterBase_ = counter;
  shaftBase_ = 0;
  parked_ = axis_ == 0 && parked;
  tracking_ = axis_ == 0 && !parked;
  held_ = NominalRate();
  correction_ = 0.0;
  heldVelocity_ = held_;
  moveVelocity_ = 0.0;
  activity_ = Activity::Holding;
  plan_.clear();
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
  cruise_ = 0.0;
}

Memory& AxisModel::EditMemory(int64_t nowUs) {
  Advance(nowUs);
  return memory_;
}

int32_t AxisModel::Counter(int64_t nowUs) {
  return static_cast<int32_t>(static_cast<uint32_t>(CounterSteps(nowUs)));
}

int64_t AxisModel::CounterSteps(int64_t nowUs) {
  Advance(nowUs);
  return CountNow();
}

int AxisModel::CounterSense() const {
  return memory_[address::kDirection] == 1 ? 1 : -1;
}

int64_t AxisModel::Shaft(int64_t nowUs) {
  Advance(nowUs);
  return ShaftWhole();
}

double AxisModel::Velocity(int64_t nowUs) {
  Advance(nowUs);
  return heldVelocity_ + moveVelocity_;
}

bool AxisModel::Busy(int64_t nowUs) {
  Advance(nowUs);
  return activity_ != Activity::Holding;
}

void AxisModel::StartTracking(int64_t nowUs) {
  Advance(nowUs);
  tracking_ = true;
  parked_ = false;
  held_ = NominalRate();
  correction_ = 0.0;
}

void AxisModel::StopTracking(int64_t nowUs) {
  Advance(nowUs);
  tracking_ = false;
  parked_ = true;
  held_ = 0.0;
  correction_ = 0.0;
}

void AxisModel::ReturnToNominal(int64_t nowUs) {
  Advance(nowUs);
  held_ = NominalRate();
  correction_ = 0.0;
  // Nothing to stop while holding; the new held rate is still ramped to by Advance.
  if (activity_ == Activity::Holding) return;
  activity_ = Activity::Stopping;
  RampMoveTo(0.0);
}

void AxisModel::SetRate(double rate, int64_t nowUs) {
  Advance(nowUs);
  held_ = rate;
}

void AxisModel::StartManualMove(ManualMove move, int64_t nowUs) {
  Advance(nowUs);
  double velocity = 0.0;
  switch (move) {
    case ManualMove::CorrectionPlus:
      // Corrections change only the held part and return before activity_ is set, so the axis
      // stays idle for Busy.
      correction_ = MemoryRate(address::kCorrectionPlusRate);
      return;
    case ManualMove::CorrectionMinus:
      correction_ = -MemoryRate(address::kCorrectionMinusRate);
      return;
    case ManualMove::FastPlus:
      velocity = MemoryRate(address::kFastPointingRate);
      break;
    case ManualMove::FastMinus:
      velocity = -MemoryRate(address::kFastPointingRate);
      break;
    case ManualMove::SlowPlus:
      velocity = MemoryRate(address::kSlowPointingRate);
      break;
    case ManualMove::SlowMinus:
      velocity = -MemoryRate(address::kSlowPointingRate);
      break;
  }
  activity_ = Activity::Manual;
  RampMoveTo(velocity);
}

bool AxisModel::MoveSteps(int32_t steps, int64_t nowUs) {
  Advance(nowUs);
  const double vmax = MemoryRate(address::kFastPointingRate);
  // With no fast rate there is no speed to plan with, so the order is refused.
  if (vmax <= 0.0) return false;
  if (steps == 0) return true;
  plan_.clear();
  // The plan starts from the move's present velocity, so a move ordered mid-ramp continues from
  // that speed.
  AppendMove(plan_, moveVelocity_, static_cast<double>(steps), Acceleration(), vmax);
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
  cruise_ = 0.0;
  // The goal is exact whole steps from the present move travel; FinishPlan snaps to it.
  moveTarget_ = moveTravel_;
  moveTarget_.whole += steps;
  activity_ = Activity::Move;
  return true;
}

void AxisModel::Stop(int64_t nowUs) {
  Advance(nowUs);
  if (activity_ == Activity::Holding) return;
  activity_ = Activity::Stopping;
  RampMoveTo(0.0);
}

void AxisModel::Advance(int64_t nowUs) {
  SyncDirection();
  if (nowUs <= lastUs_) return;
  double remaining = static_cast<double>(nowUs - lastUs_) * 1e-6;
  lastUs_ = nowUs;
  const double a = Acceleration();
  // Two ramps run side by side, the held rate's and the move's; each step of the loop ends
  // where either of them ends.
  while (remaining > 0.0) {
    const double heldChange = held_ + correction_ - heldVelocity_;
    const double heldAcceleration = heldChange > 0 ? a : heldChange < 0 ? -a : 0.0;
    const double heldLeft = heldChange != 0 ? std::fabs(heldChange) / a : kNever;
    const bool moving = nextRamp_ < plan_.size();
    const double moveAcceleration = moving ? plan_[nextRamp_].acceleration : 0.0;
    const double moveLeft = moving ? plan_[nextRamp_].duration - rampElapsed_ : kNever;
    // Each step lasts until the time left, the held ramp or the current plan ramp runs out; the
    // clamp lets a spent ramp end in a zero-length step.
    const double dt = std::max(0.0, std::min({remaining, heldLeft, moveLeft}));

    heldTravel_.Add(heldVelocity_ * dt + 0.5 * heldAcceleration * dt * dt);
    heldVelocity_ += heldAcceleration * dt;
    moveTravel_.Add(moveVelocity_ * dt + 0.5 * moveAcceleration * dt * dt);
    moveVelocity_ += moveAcceleration * dt;
    remaining -= dt;

    if (heldLeft <= dt) heldVelocity_ = held_ + correction_;
    if (!moving) continue;
    if (moveLeft > dt) {
      rampElapsed_ += dt;
      continue;
    }
    ++nextRamp_;
    rampElapsed_ = 0.0;
    if (nextRamp_ == plan_.size()) FinishPlan();
  }
}

void AxisModel::SyncDirection() {
  const int sense = CounterSense();
  if (sense == sense_) return;
  // Rebasing at the present count keeps the count from jumping: count 500 at shaft 300 with the
  // new sense +1 reads 510 at shaft 310.
  counterBase_ = CountNow();
  shaftBase_ = ShaftWhole();
  sense_ = sense;
}

int64_t AxisModel::ShaftWhole() const {
  return heldTravel_.whole + moveTravel_.whole +
         static_cast<int64_t>(std::floor(heldTravel_.fraction + moveTravel_.fraction));
}

int64_t AxisModel::CountNow() const {
  return counterBase_ + sense_ * (ShaftWhole() - shaftBase_);
}

void AxisModel::FinishPlan() {
  plan_.clear();
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
  // cruise_ is 0 after a stop and the manual speed after a manual move's ramp-up.
  moveVelocity_ = cruise_;
  switch (activity_) {
    case Activity::Move:
      // The ramps' arithmetic only approximates the goal; the controller counts steps exactly.
      moveTravel_ = moveTarget_;
      moveVelocity_ = 0.0;
      activity_ = Activity::Holding;
      break;
    case Activity::Stopping:
      activity_ = Activity::Holding;
      break;
    case Activity::Holding:
    case Activity::Manual:
      break;
  }
}

void AxisModel::RampMoveTo(double velocity) {
  plan_.clear();
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
  cruise_ = velocity;
  if (velocity == moveVelocity_) {
    FinishPlan();
    return;
  }
  const double a = Acceleration();
  plan_.push_back({velocity > moveVelocity_ ? a : -a, std::fabs(velocity - moveVelocity_) / a});
}

double AxisModel::NominalRate() const {
  return tracking_ ? MemoryRate(address::kGuideRate) : 0.0;
}

double AxisModel::MemoryRate(int addr) const {
  return RateOfTimer(ReadLong(memory_, addr));
}

double AxisModel::Acceleration() const {
  return AccelerationOfIndex(memory_[address::kAcceleration]);
}

}  // namespace zelt::sim
