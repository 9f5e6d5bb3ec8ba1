#include "pointing/german_rules.h"

#include "common/numbers.h"
#include "position/sky_distance.h"

namespace zelt::pointing {
namespace {

MechanicalAngles SideAngles(double hourAngle, double declination, bool tubeWest, double latitude) {
  return {AlphaAxisAngle(hourAngle, tubeWest), DeltaAxisAngle(declination, tubeWest, latitude)};
}

MechanicalAngles OtherSide(MechanicalAngles angles) {
  angles.alpha -= kPi;
  if (angles.alpha < -kPi) angles.alpha += kTwoPi;
  angles.delta = -angles.delta;
  return angles;
}

bool InEastZone(const MechanicalAngles& a, const CriticalLimits& z, double sigma) {
  return a.alpha < z.hE && sigma * a.delta > sigma * z.DE;
}

bool InWestZone(const MechanicalAngles& a, const CriticalLimits& z, double sigma) {
  return a.alpha > z.hW && sigma * a.delta < sigma * z.DW;
}

}  // namespace

GermanPlan PlanGermanSlew(const GermanSlewInput& in) {
  const double sigma = HemisphereSign(in.latitude);
  const CriticalLimits zones = CriticalLimitsOf(in.geometry, in.latitude);
  const double distance =
      position::AngularDistance(in.currentRa, in.currentDec, in.targetRa, in.targetDec);

  GermanPlan plan;
  if (in.sideByHourAngle || distance > kSlewDistanceThreshold) {
    const bool west = in.sideByHourAngle || distance > in.geometry.Rayon_minimal
                          ? in.targetHourAngle < in.geometry.Angle_horaire_Retournement
                          : in.tubeWest;
    plan.target = SideAngles(in.targetHourAngle, in.targetDec, west, in.latitude);
    if (InWestZone(plan.target, zones, sigma) || InEastZone(plan.target, zones, sigma)) {
      plan.target = OtherSide(plan.target);
    }
    return plan;
  }

  // A flip request. During a park no one is asked, and the sequence's own targets keep moving
  // with the sky, so a request there is a coincidence: stay put.
  if (!in.geometry.Retournement_Autorise || in.parking) {
    plan.target = in.current;
    return plan;
  }
  plan.target = {in.tubeWest ? in.current.alpha - kPi : in.current.alpha + kPi, -in.current.delta};
  // Written from the settings rather than from the zone limits: on the equator (sigma 0) the
  // declination test then always holds and only the hour angle decides, the cautious way.
  const double dE = in.geometry.Declinaison_Critique_Est;
  const double dW = in.geometry.Declinaison_Critique_Ouest;
  const double sd = sigma * plan.target.delta;
  const bool dangerous = (sd > sigma * dE - kPi / 2 && plan.target.alpha < zones.hE) ||
                         (sd < kPi / 2 - sigma * dW && plan.target.alpha > zones.hW);
  plan.question = dangerous ? FlipColour::Red : FlipColour::Green;
  return plan;
}

std::optional<MechanicalAngles> GermanTarget(const GermanPlan& plan, const FlipAsker& ask) {
  if (plan.question && ask(*plan.question) != FlipAnswer::GoAhead) return std::nullopt;
  return plan.target;
}

int GetMountAfterPointing(bool germanMount, double angleHoraireRetournement, double hourAngle) {
  if (!germanMount) return 0;
  const double hR = angleHoraireRetournement;
  return hR <= hourAngle && hourAngle < hR + kPi ? 1 : 2;
}

}  // namespace zelt::pointing
