/*
 * Computes the three park targets from the sidereal angle of each moment and steps the park
 * phases. Start records the park position and sends the first slew. Each idle tick then sends the
 * next slew and advances the phase. After every action the phase is checked again, because a stop
 * inside that action's wait resets it.
 */
#include "pointing/park_sequence.h"

#include "common/format.h"
#include "common/numbers.h"
#include "position/sidereal.h"

namespace zelt::pointing {

// Example: sidereal 1.0 and hour angle -0.5 give 1.5; sidereal 6.0 gives 6.5, left unwrapped here.
double ParkRightAscension(double siderealAngle, double hourAngle) {
  return siderealAngle - hourAngle;
}

ParkTarget SecondParkTarget(double siderealAngle, double hourAngle, double declination,
                            bool backlashWasActive, bool lastDeltaOvershootPositive) {
  ParkTarget target{ParkRightAscension(siderealAngle, hourAngle), declination};
  // Example: declination 1.5700 with a positive overshoot becomes 1.5720 and is clamped to pi/2;
  // right ascension is wrapped only afterwards.
  if (backlashWasActive) {
    target.ra += kParkOffset;
    if (lastDeltaOvershootPositive) {
      target.dec += kParkOffset;
      if (target.dec > kPi / 2) target.dec = kPi / 2;
    } else {
      target.dec -= kParkOffset;
      if (target.dec < -kPi / 2) target.dec = -kPi / 2;
    }
  }
  position::NormalizeAngle(target.ra);
  return target;
}

ParkTarget ThirdParkTarget(double siderealAngle, double hourAngle, double declination) {
  ParkTarget target{ParkRightAscension(siderealAngle, hourAngle), declination};
  position::NormalizeAngle(target.ra);
  return target;
}

namespace {
std::string TargetText(const ParkTarget& t) {
  return ShortestText(t.ra) + " " + ShortestText(t.dec);
}
}  // namespace

bool ParkSequence::Start(double hourAngle, double declination, double siderealAngle,
                         ParkActions& actions) {
  actions.Log("Park: 1st slew " + ShortestText(hourAngle) + " " + ShortestText(declination));
  hourAngle_ = hourAngle;
  declination_ = declination;
  // The phase is set before the slew so that Parking() already holds during its pumped wait. A
  // stop there can then reset the sequence.
  phase_ = Phase::SecondSlewDue;
  bool started = false;
  try {
    started = actions.Slew({ParkRightAscension(siderealAngle, hourAngle), declination});
  } catch (...) {
    phase_ = Phase::Idle;
    throw;
  }
  actions.Log("Park: end order 1st slew");
  return started;
}

void ParkSequence::Tick(const ParkTick& tick, ParkActions& actions) {
  if (phase_ == Phase::Idle || !tick.axesIdle) return;
  switch (phase_) {
    case Phase::SecondSlewDue: {
      const ParkTarget target =
          SecondParkTarget(tick.siderealAngle, hourAngle_, declination_, tick.backlashWasActive,
                           tick.lastDeltaOvershootPositive);
      actions.Log("Park: 2nd slewing " + TargetText(target));
      actions.Slew(target);
      // A Reset during the slew leaves Idle; returning keeps it there instead of reviving
      // ThirdSlewDue.
      if (phase_ != Phase::SecondSlewDue) return;  // stopped meanwhile
      phase_ = Phase::ThirdSlewDue;
      actions.Log("Park: end 2nd slewing");
      break;
    }
    case Phase::ThirdSlewDue: {
      // Recomputed from this tick's sidereal angle, so the right ascension matches the park hour
      // angle now, not at Start.
      const ParkTarget target = ThirdParkTarget(tick.siderealAngle, hourAngle_, declination_);
      actions.Log("Park: 3rd slewing " + TargetText(target));
      // Tracking stops before the last approach: the Alpha move then ends on the park hour
      // angle itself, instead of following the sky for as long as the move and the wait for
      // the next tick last (15 arc seconds per second).
      actions.StopAll();
      if (phase_ != Phase::ThirdSlewDue) return;  // stopped meanwhile
      actions.Slew(target);
      if (phase_ != Phase::ThirdSlewDue) return;
      phase_ = Phase::EndDue;
      break;
    }
    case Phase::EndDue:
      actions.Log("Park: End 3rd slewing");
      phase_ = Phase::Idle;
      actions.MarkParked();
      actions.Log("Park: Parking is over, STATUS Parked done !");
      break;
    case Phase::Idle:
      break;
  }
}

}  // namespace zelt::pointing
