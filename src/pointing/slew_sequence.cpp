/*
 * Turns planned moves into orders. SlewStepCounts converts radians into microsteps, and
 * DelayedStartOf packs a staggered order and those counts into the delay timer's state.
 * DelayTriggerFires tests that state on each tick, and the Seeker functions build the export's log
 * lines.
 */
#include "pointing/slew_sequence.h"

#include "common/format.h"
#include "common/numbers.h"

namespace zelt::pointing {

SlewSteps SlewStepCounts(double alphaMove, double deltaMove, const SpeedRecord& speeds) {
  SlewSteps steps;
  // For example, a resolution of 1000000 and a move of pi/2 give 250000 steps; a negative move
  // gives negative steps.
  steps.delta = RoundToInt32(speeds.Resol_DEC * deltaMove / kTwoPi);
  steps.alpha = RoundToInt32(speeds.Resol_AD * alphaMove / kTwoPi);
  return steps;
}

std::optional<DelayedStart> DelayedStartOf(const SlewOrder& order, SlewSteps steps,
                                           double alphaMove, double deltaMove, double latitude) {
  if (order.first == FirstAxis::Together) return std::nullopt;
  DelayedStart delay;
  delay.first = order.first;
  delay.trigger = order.trigger;
  delay.afterFirstStops = order.afterFirstStops;
  delay.alphaRising = alphaMove > 0;
  // The direction is taken in the hemisphere's sense, matching the sigma x angle comparison of the
  // trigger test.
  delay.deltaRising = HemisphereSign(latitude) * deltaMove > 0;
  const bool deltaFirst = order.first == FirstAxis::Delta;
  delay.firstSteps = deltaFirst ? steps.delta : steps.alpha;
  delay.moveSteps = deltaFirst ? steps.alpha : steps.delta;
  return delay;
}

bool DelayTriggerFires(const DelayedStart& d, const DelayTick& t) {
  // An idle first axis always fires, so the second axis is never left unsent; with afterFirstStops
  // set, this is the only way to fire.
  if (t.firstAxisIdle) return true;
  if (d.afterFirstStops) return false;
  if (d.first == FirstAxis::Delta) {
    const double sigma = HemisphereSign(t.latitude);
    // For example, with Delta rising, sigma x angle still below sigma x trigger gives true !=
    // true, which is false; once past the trigger it gives true.
    return (sigma * t.angles.delta < sigma * d.trigger) != d.deltaRising;
  }
  if (!t.germanMount) return (t.hourAngle < d.trigger) != d.alphaRising;
  const double a = t.angles.alpha;
  // On a German mount, the angle must also lie strictly inside the free zone before the second
  // axis moves.
  return ((a < d.trigger) != d.alphaRising) && t.zones.hE < a && a < t.zones.hW;
}

std::string SeekerStartLine(double ra, double dec, double latitude, double longitude) {
  return "InitTelescopeSeeker " + ShortestText(ra) + " " + ShortestText(dec) + " " +
         ShortestText(latitude) + " " + ShortestText(longitude);
}

std::string SeekerHourAngleLine(double longitude, double ra, int32_t timeZoneHours) {
  return "AH=" + ShortestText(longitude) + " " + ShortestText(ra) + " " +
         ShortestText(timeZoneHours);
}

std::string SeekerTargetHourAngleLine(double hourAngle) {
  return "Angle Horaire =" + ShortestText(hourAngle);
}

std::string SeekerMoveStepsLine(SlewSteps steps) {
  return Format("Movesteps %d %d", steps.alpha, steps.delta);
}

}  // namespace zelt::pointing
