#include "pointing/slew_execution.h"

#include "common/error.h"
#include "diag/log.h"
#include "platform/clock.h"
#include "pointing/german_rules.h"
#include "pointing/slew_order.h"
#include "position/position_tracker.h"
#include "position/sidereal.h"
#include "timing/connection_timer.h"
#include "timing/window_timer.h"

namespace zelt::pointing {

void ConnectionSecondTimer::Start() {
  if (timing::WindowTimer* timer = timer_.Timer()) {
    timer->SetInterval(1000);
    timer->SetEnabled(true);
  }
}

void ConnectionSecondTimer::Stop() {
  timer_.Disable();
}

bool ConnectionSecondTimer::Running() const {
  return timer_.Running();
}

CurrentPointing SlewExecution::CurrentMountPosition() {
  p_.refreshPosition();  // a failed update leaves the last position, as the planner then uses
  const position::PositionRecord record = p_.position.Position();
  const SettingsRecords& s = p_.settings;
  PointingInput input;
  input.longitude = s.Longitude;
  input.rightAscension = record.Alpha;
  input.declination = record.Delta;
  input.timeZoneHours = s.SpeedIntZELT.TimeZoneHours;
  input.hourAngle = static_cast<double>(position::HourAngle(p_.clock, s.Longitude, record.Alpha));
  input.tubeWest = p_.position.TubeWest();
  input.latitude = s.Latitude;
  CurrentPointing current = CalculePositionMonture(input);
  for (const std::string& line : current.logLines) p_.log.LogLine(kPositionPlace, line);
  return current;
}

std::optional<SlewExecution::Plan> SlewExecution::PlanGerman(double ra, double dec,
                                                             double hourAngle, double longitude) {
  SettingsRecords& s = p_.settings;
  s.Longitude = longitude;
  const CurrentPointing current = CurrentMountPosition();
  const position::PositionRecord record = p_.position.Position();
  const bool tubeWest = p_.position.TubeWest();

  GermanSlewInput in;
  in.geometry = s.geometry;
  in.latitude = s.Latitude;
  in.currentRa = record.Alpha;
  in.currentDec = record.Delta;
  in.current = current.angles;
  in.tubeWest = tubeWest;
  in.targetRa = ra;
  in.targetDec = dec;
  in.targetHourAngle = hourAngle;
  in.parking = p_.parking && p_.parking();
  in.sideByHourAngle = sideByHourAngle_;
  const std::optional<MechanicalAngles> target = GermanTarget(PlanGermanSlew(in), p_.askFlip);
  if (!target) return std::nullopt;

  Plan plan;
  plan.alphaMove = target->alpha - current.angles.alpha;
  plan.deltaMove = target->delta - current.angles.delta;
  plan.deltaAngle = target->delta;
  plan.startDec = record.Delta;
  plan.order = GermanSlewOrder(
      {s.geometry, s.Latitude, SpeedRatio(s.SpeedIntZELT), current.angles, *target, tubeWest});
  return plan;
}

SlewExecution::Plan SlewExecution::PlanFork(double& ra, double dec, double hourAngle, double alpha0,
                                            double delta0) {
  const SettingsRecords& s = p_.settings;
  ForkSlewInput in;
  in.passageInterdit = s.geometry.Passage_Interdit;
  in.currentRa = alpha0;
  in.currentDec = delta0;
  in.targetRa = ra;
  in.targetDec = dec;
  in.targetHourAngle = hourAngle;
  in.currentHourAngle = static_cast<double>(position::HourAngle(p_.clock, s.Longitude, alpha0));
  in.lastSlew = last_;
  in.now = p_.clock.Now();
  const ForkPlan fork = PlanForkSlew(in);
  ra = fork.targetRa;

  Plan plan;
  plan.alphaMove = fork.alphaMove;
  plan.deltaMove = fork.deltaMove;
  plan.deltaAngle = fork.deltaAngle;
  plan.startDec = delta0;
  plan.order = ForkSlewOrder(fork.alphaMove, fork.deltaMove, hourAngle, SpeedRatio(s.SpeedIntZELT));
  return plan;
}

SlewStart SlewExecution::Start(double& ra, double dec, double latitude, double longitude) {
  p_.log.LogLine("", SeekerStartLine(ra, dec, latitude, longitude));
  // Every order of this slew is decided from here: a stop from now on ends it.
  const motion::OrderTicket ticket = p_.axes.Decide();
  // A second axis or a take-up still waiting from an earlier slew must not start in the middle
  // of this one, and the plan must start from axes at rest: a position read mid-motion would
  // leave the travel still to go as the error of this slew.
  DropDelayed();
  p_.backlash.Drop();
  failure_.reset();
  p_.axes.StopMoving();
  if (p_.axes.Revoked(ticket)) return SlewStart::Stopped;
  // The position is read after the update, so that the plan starts from where the mount is
  // now rather than from where the previous update left it.
  if (!p_.refreshPosition()) {
    p_.log.LogLine("", kSeekerRefreshFailedLine);
    return SlewStart::RefreshFailed;
  }
  const position::PositionRecord record = p_.position.Position();
  const SettingsRecords& s = p_.settings;
  const double hourAngle = static_cast<double>(position::HourAngle(p_.clock, longitude, ra));
  p_.log.LogLine("", SeekerHourAngleLine(longitude, ra, s.SpeedIntZELT.TimeZoneHours));
  p_.log.LogLine("", SeekerTargetHourAngleLine(hourAngle));

  std::optional<Plan> plan;
  if (s.Monture_Allemande) {
    plan = PlanGerman(ra, dec, hourAngle, longitude);
    if (!plan) return SlewStart::Declined;
  } else {
    plan = PlanFork(ra, dec, hourAngle, record.Alpha, record.Delta);
  }

  SlewSteps steps = SlewStepCounts(plan->alphaMove, plan->deltaMove, s.SpeedIntZELT);
  p_.log.LogLine("", SeekerMoveStepsLine(steps));
  steps = p_.backlash.Apply(steps, {plan->startDec, hourAngle, dec, plan->deltaAngle, s.Latitude});

  const std::optional<DelayedStart> delayed =
      DelayedStartOf(plan->order, steps, plan->alphaMove, plan->deltaMove, s.Latitude);
  if (delayed) {
    p_.axes.MoveAxis(delayed->FirstAxisNumber(), delayed->firstSteps, ticket);
  } else {
    p_.axes.Move(steps.alpha, steps.delta, ticket);
  }
  // The first axis's wait pumps the host's messages: a stop may have come inside it. Nothing
  // of this slew may then start later.
  if (p_.axes.Revoked(ticket)) {
    p_.backlash.Drop();
    p_.log.LogLine("", kSeekerStoppedLine);
    return SlewStart::Stopped;
  }
  if (delayed) {
    pending_ = delayed;
    pendingTicket_ = ticket;
    p_.delayTimer.Start();
  }
  if (p_.backlash.StartTakeUp(ticket)) p_.log.LogLine("", kSeekerBacklashLine);

  last_ = LastSlew{ra, dec, hourAngle, p_.clock.Now()};
  if (s.Monture_Allemande) {
    const bool west = TubeWestAfterSlew(plan->deltaAngle, s.Latitude);
    p_.position.SetTubeWest(west);
    if (p_.storeSide) p_.storeSide(west);
  }
  p_.log.LogLine("", kSeekerEndLine);
  return SlewStart::Started;
}

void SlewExecution::DelayTick() {
  if (!pending_ || p_.axes.Revoked(pendingTicket_)) {
    DropDelayed();
    return;
  }
  try {
    const CurrentPointing current = CurrentMountPosition();
    const SettingsRecords& s = p_.settings;
    pointing::DelayTick tick;
    tick.germanMount = s.Monture_Allemande;
    tick.zones = CriticalLimitsOf(s.geometry, s.Latitude);
    tick.latitude = s.Latitude;
    tick.hourAngle = current.hourAngle;
    tick.angles = current.angles;
    // The controller's own status: a backlash take-up waiting for this slew to end must not
    // hold the second axis back.
    tick.firstAxisIdle = !p_.axes.AxisMoving(pending_->FirstAxisNumber());
    if (!DelayTriggerFires(*pending_, tick)) return;
    const DelayedStart fired = *pending_;
    // Forgotten before the order goes, so that an order that raises is never sent twice.
    DropDelayed();
    p_.axes.MoveAxis(fired.SecondAxisNumber(), fired.moveSteps, pendingTicket_);
  } catch (const std::exception& e) {
    // The slew cannot end as planned: its take-up would land away from any target. The host
    // learns it from its next end-of-slew poll.
    p_.log.LogException(kDelayTimerPlace);
    DropDelayed();
    p_.backlash.Drop();
    failure_ = e.what();
  }
}

bool SlewExecution::Busy() {
  if (p_.axes.AxisBusy(0) || p_.axes.AxisBusy(1)) return true;
  return pending_.has_value() && p_.delayTimer.Running();
}

bool SlewExecution::Slewing() {
  if (std::optional<std::string> failure = TakeFailure()) Raise(*failure);
  return Busy();
}

std::optional<std::string> SlewExecution::TakeFailure() {
  std::optional<std::string> failure;
  failure.swap(failure_);
  if (!failure) failure = p_.backlash.TakeFailure();
  return failure;
}

void SlewExecution::Abort() {
  p_.axes.Revoke();
  p_.backlash.Drop();
  DropDelayed();
  failure_.reset();
  p_.axes.StopOrder(0);
  p_.axes.StopOrder(1);
}

void SlewExecution::DropDelayed() {
  pending_.reset();
  p_.delayTimer.Stop();
}

}  // namespace zelt::pointing
