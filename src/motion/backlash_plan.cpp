/*
 * Pure backlash rules: the step count of the backlash angle per axis, the overshoot a slew adds by
 * axis and Delta mode, the return move that undoes it, and the timer model's tick states.
 * ApplyBacklash's take-up flags enter BacklashTimerModel::Start. Each Tick then waits for both
 * axes to stop, counts the pause down, and sends the return move through the port.
 */
#include "motion/backlash_plan.h"

#include <cmath>

#include "common/numbers.h"

namespace zelt::motion {
namespace {

int32_t StepsOf(int32_t resolution, double backlashArcmin) {
  // Arc minutes become a fraction of a turn (/60 /360). Example: resolution 1296000 and 10 arcmin
  // give 1296000 x 10 / 21600 = 600 steps.
  return RoundToInt32(resolution * backlashArcmin / 60 / 360);
}

int32_t Add(int32_t steps, int64_t change) {
  // The sum is formed in 64 bits, so an out-of-range result reaches CheckRange instead of
  // wrapping.
  return static_cast<int32_t>(CheckRange(steps + change, INT32_MIN, INT32_MAX));
}

}  // namespace

BacklashSteps BacklashStepCounts(int32_t resolAD, int32_t resolDEC, double backlashArcmin) {
  return {StepsOf(resolAD, backlashArcmin), StepsOf(resolDEC, backlashArcmin)};
}

BacklashResult ApplyBacklash(const BacklashSettings& settings, int32_t alphaSteps,
                             int32_t deltaSteps, const BacklashSlewContext& slew,
                             const BacklashTakeUp& previous) {
  // Only deltaPositive is carried over from the earlier slew; both overshoot flags start false.
  BacklashResult r{alphaSteps, deltaSteps, {false, false, previous.deltaPositive}};
  if (!settings.Backlash_Activated) return r;

  if (r.alphaSteps < 0) {
    r.takeUp.alpha = true;
    // Negating in 64 bits keeps the subtraction from wrapping before the range check.
    r.alphaSteps = Add(r.alphaSteps, -int64_t{settings.stepsAlpha});
  }

  const auto add = [&] {
    r.deltaSteps = Add(r.deltaSteps, settings.stepsDelta);
    r.takeUp.delta = true;
    r.takeUp.deltaPositive = true;
  };
  const auto subtract = [&] {
    r.deltaSteps = Add(r.deltaSteps, -int64_t{settings.stepsDelta});
    r.takeUp.delta = true;
    r.takeUp.deltaPositive = false;
  };
  const double backlashDegrees = settings.Backlash / 60;
  switch (settings.Backlash_Delta_Mode) {
    case kBacklashNorth:
      // Within the backlash of the pole the overshoot would carry the axis past it.
      if (r.deltaSteps > 0 && slew.startDeclination < (90 - backlashDegrees) * kPi / 180) add();
      break;
    case kBacklashSouth:
      if (r.deltaSteps < 0 && slew.startDeclination > (backlashDegrees - 90) * kPi / 180)
        subtract();
      break;
    case kBacklashZenith:
    case kBacklashHorizon: {
      // The target on the pole's side of the prime vertical, seen from the axis's side.
      const bool north = std::cos(slew.targetHourAngle) * std::tan(slew.targetDeclination) >
                         std::tan(slew.latitude);
      // `!=` acts as XOR: being on the pole's side flips when the target axis angle is negative.
      const bool z = north != (slew.targetAxisAngle < 0);
      const bool addWhen = settings.Backlash_Delta_Mode == kBacklashZenith ? z : !z;
      if (r.deltaSteps > 0 && addWhen) add();
      // A count of 0 gets no Delta overshoot in either mode.
      if (r.deltaSteps < 0 && !addWhen) subtract();
      break;
    }
    default:
      break;
  }
  return r;
}

ReturnMove BacklashReturnMove(const BacklashSettings& settings, const BacklashTakeUp& takeUp) {
  ReturnMove move;
  if (takeUp.alpha) move.alphaSteps = settings.stepsAlpha;
  if (takeUp.delta)
    move.deltaSteps = takeUp.deltaPositive ? -settings.stepsDelta : settings.stepsDelta;
  return move;
}

std::string_view BacklashTimerModel::Start(const BacklashTakeUp& takeUp) {
  takeUp_ = takeUp;
  if (!takeUp.alpha && !takeUp.delta) return {};
  flag_ = 0;
  failures_ = 0;
  enabled_ = true;
  return "Backslash enabled";
}

void BacklashTimerModel::Tick(const BacklashSettings& settings, BacklashTickPort& port) {
  if (!enabled_) return;
  try {
    Step(settings, port);
    failures_ = 0;
  } catch (...) {
    // failures_ counts failing ticks in a row; the third one disables the model and clears its
    // take-up. The error is raised again either way.
    if (++failures_ >= kTakeUpAttempts) Disable();
    throw;
  }
}

void BacklashTimerModel::Step(const BacklashSettings& settings, BacklashTickPort& port) {
  // Pause countdown. Example: Backlash_Pause 3000 sets Flag to 3 at the trigger tick; the next
  // ticks go 3 to 2, then 2 to 1, and the one after sends the move.
  if (flag_ > 1) {
    --flag_;
    return;
  }
  if (flag_ == 1) {
    // Flag stays 1 until the move is out: a move that failed is tried again here.
    SendAndDisable(settings, port, "Backslash moving pending (1)");
    return;
  }
  port.LogLine("Waiting for backslash");
  if (port.AxisMoving(0) || port.AxisMoving(1)) return;
  // Integer division drops part seconds, so a pause of 500 ms sends the move at once.
  flag_ = settings.Backlash_Pause > 0 ? settings.Backlash_Pause / 1000 : 0;
  port.LogLine("Trig pause before backslash");
  if (flag_ == 0) {
    flag_ = 1;  // a move that fails is tried again by the branch above
    SendAndDisable(settings, port, "Backslash moving pending (2)");
  }
}

void BacklashTimerModel::SendAndDisable(const BacklashSettings& settings, BacklashTickPort& port,
                                        std::string_view line) {
  const ReturnMove move = BacklashReturnMove(settings, takeUp_);
  // Each axis is forgotten as soon as its move is out: a retry must not move it twice.
  bool dropped = false;
  // If SendTakeUp raises here, delta stays set and is retried; a false reply, meaning a stop
  // dropped it, also skips Alpha.
  if (takeUp_.delta && move.deltaSteps != 0) dropped = !port.SendTakeUp(1, move.deltaSteps);
  takeUp_.delta = false;
  if (!dropped && takeUp_.alpha && move.alphaSteps != 0)
    dropped = !port.SendTakeUp(0, move.alphaSteps);
  takeUp_.alpha = false;
  if (!dropped) port.LogLine(line);
  // Disabled even when a move was dropped, which ends the take-up.
  enabled_ = false;
  flag_ = 0;
}

}  // namespace zelt::motion
