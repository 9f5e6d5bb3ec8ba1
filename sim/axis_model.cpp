#include "sim/axis_model.h"

#include <cmath>

namespace zelt::sim {
namespace {

// Ramps that take an axis moving at `v` over the distance `d` and leave it at rest, at
// acceleration `a`, never faster than `vmax` (unless it already was, then it first slows down).
// Works in the frame where the distance is positive; an axis moving the wrong way brakes first,
// one too fast to stop in time brakes past the goal and comes back.
template <typename Plan>
void AppendMove(Plan& plan, double v, double d, double a, double vmax) {
  const double s = d > 0 ? 1.0 : d < 0 ? -1.0 : (v >= 0 ? 1.0 : -1.0);
  double u = s * v;
  double distance = s * d;
  if (u < 0) {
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
    plan.push_back({-s * a, u / a});
    AppendMove(plan, 0.0, s * (distance - braking), a, vmax);
    return;
  }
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

AxisModel::AxisModel(int axis) : axis_(axis) {
  PowerUp(DefaultMemory(), 0, false, 0);
}

void AxisModel::PowerUp(const Memory& memory, int32_t counter, bool parked, int64_t nowUs) {
  memory_ = memory;
  lastUs_ = nowUs;
  steps_ = counter;
  fraction_ = 0.0;
  parked_ = axis_ == 0 && parked;
  tracking_ = axis_ == 0 && !parked;
  baseRate_ = NominalRate();
  velocity_ = baseRate_;
  cruise_ = baseRate_;
  activity_ = Activity::Holding;
  plan_.clear();
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
}

int32_t AxisModel::Counter(int64_t nowUs) {
  Advance(nowUs);
  return static_cast<int32_t>(static_cast<uint32_t>(steps_));
}

int64_t AxisModel::Position(int64_t nowUs) {
  Advance(nowUs);
  return steps_;
}

double AxisModel::Velocity(int64_t nowUs) {
  Advance(nowUs);
  return velocity_;
}

bool AxisModel::Busy(int64_t nowUs) {
  Advance(nowUs);
  return activity_ != Activity::Holding || nextRamp_ < plan_.size();
}

void AxisModel::StartTracking(int64_t nowUs) {
  Advance(nowUs);
  tracking_ = true;
  parked_ = false;
  baseRate_ = NominalRate();
  ApplyBaseRate();
}

void AxisModel::StopTracking(int64_t nowUs) {
  Advance(nowUs);
  tracking_ = false;
  parked_ = true;
  baseRate_ = 0.0;
  ApplyBaseRate();
}

void AxisModel::ReturnToNominal(int64_t nowUs) {
  Advance(nowUs);
  baseRate_ = NominalRate();
  if (activity_ != Activity::Holding) activity_ = Activity::Stopping;
  RampTo(baseRate_);
}

void AxisModel::SetRate(double rate, int64_t nowUs) {
  Advance(nowUs);
  baseRate_ = rate;
  ApplyBaseRate();
}

void AxisModel::StartManualMove(ManualMove move, int64_t nowUs) {
  Advance(nowUs);
  double velocity = 0.0;
  switch (move) {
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
    case ManualMove::CorrectionPlus:
      velocity = baseRate_ + MemoryRate(address::kCorrectionPlusRate);
      break;
    case ManualMove::CorrectionMinus:
      velocity = baseRate_ - MemoryRate(address::kCorrectionMinusRate);
      break;
  }
  activity_ = Activity::Manual;
  RampTo(velocity);
}

bool AxisModel::MoveSteps(int32_t steps, int64_t nowUs) {
  Advance(nowUs);
  const double vmax = MemoryRate(address::kFastPointingRate);
  if (vmax <= 0.0) return false;
  if (steps == 0) return true;
  plan_.clear();
  AppendMove(plan_, velocity_, static_cast<double>(steps), Acceleration(), vmax);
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
  cruise_ = 0.0;
  moveTarget_ = steps_ + steps;
  moveFraction_ = fraction_;
  activity_ = Activity::Move;
  return true;
}

void AxisModel::Stop(int64_t nowUs) {
  Advance(nowUs);
  if (activity_ == Activity::Holding) return;
  activity_ = Activity::Stopping;
  RampTo(baseRate_);
}

void AxisModel::Advance(int64_t nowUs) {
  if (nowUs <= lastUs_) return;
  double remaining = static_cast<double>(nowUs - lastUs_) * 1e-6;
  lastUs_ = nowUs;
  while (remaining > 0.0) {
    if (nextRamp_ >= plan_.size()) {
      Integrate(remaining, 0.0);
      return;
    }
    const Ramp& ramp = plan_[nextRamp_];
    const double left = ramp.duration - rampElapsed_;
    if (left > remaining) {
      Integrate(remaining, ramp.acceleration);
      rampElapsed_ += remaining;
      return;
    }
    Integrate(left, ramp.acceleration);
    remaining -= left;
    ++nextRamp_;
    rampElapsed_ = 0.0;
    if (nextRamp_ == plan_.size()) FinishPlan();
  }
}

void AxisModel::Integrate(double seconds, double acceleration) {
  fraction_ += velocity_ * seconds + 0.5 * acceleration * seconds * seconds;
  velocity_ += acceleration * seconds;
  const double whole = std::floor(fraction_);
  steps_ += static_cast<int64_t>(whole);
  fraction_ -= whole;
}

void AxisModel::FinishPlan() {
  plan_.clear();
  nextRamp_ = 0;
  velocity_ = cruise_;
  switch (activity_) {
    case Activity::Move:
      // The ramps' arithmetic only approximates the goal; the controller counts steps exactly.
      steps_ = moveTarget_;
      fraction_ = moveFraction_;
      velocity_ = baseRate_;
      cruise_ = baseRate_;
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

void AxisModel::RampTo(double velocity) {
  plan_.clear();
  nextRamp_ = 0;
  rampElapsed_ = 0.0;
  cruise_ = velocity;
  if (velocity == velocity_) {
    FinishPlan();
    return;
  }
  const double a = Acceleration();
  const double change = velocity - velocity_;
  plan_.push_back({change > 0 ? a : -a, std::fabs(change) / a});
}

void AxisModel::ApplyBaseRate() {
  if (activity_ == Activity::Holding || activity_ == Activity::Stopping) RampTo(baseRate_);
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
