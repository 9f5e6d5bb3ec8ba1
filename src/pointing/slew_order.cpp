/*
 * Decides which axis of a slew starts first and at what angle the other joins it. SpeedRatio turns
 * the speed record into r, the Delta-over-Alpha ratio of fast rates. GermanSlewOrder runs five
 * zone rules over the current and target mechanical angles, and each rule that applies overwrites
 * the whole earlier decision. ForkSlewOrder lets Alpha lead only when the declination falls and
 * its move takes less time than the Alpha move.
 */
#include "pointing/slew_order.h"

#include <cmath>

namespace zelt::pointing {

double SpeedRatio(const SpeedRecord& s) {
  // Each rate divided by its resolution gives turns per second. For example, Delta 2000/1000 and
  // Alpha 4000/1000 give r = 0.5, so a Delta travel x lasts as long as an Alpha travel 2x.
  return (s.V_Point_R_DEC / s.Resol_DEC) / (s.V_Point_R_AD / s.Resol_AD);
}

SlewOrder GermanSlewOrder(const GermanOrderInput& in) {
  const double sigma = HemisphereSign(in.latitude);
  const CriticalLimits z = CriticalLimitsOf(in.geometry, in.latitude);
  const double r = in.speedRatio;
  const double a0 = in.current.alpha, d0 = in.current.delta;
  const double a1 = in.target.alpha, d1 = in.target.delta;
  const double s = sigma * (d1 - d0);

  // A later rule replaces the whole decision of an earlier one: its trigger belongs to its own
  // first axis, and watching one axis against the other's trigger (or sending one axis's steps
  // to the other) would make no sense.
  SlewOrder order;
  auto decide = [&order](FirstAxis first, double trigger, bool afterFirstStops = false) {
    order = {first, trigger, afterFirstStops};
  };

  // Rule 1: u is the Delta travel to DE, counted as Alpha travel. When Alpha starts below hE - u
  // and ends above hE, Alpha leads and Delta joins at hE - u.
  if (const double u = std::fabs(z.DE - d0) / r; z.hE - u > a0 && a1 > z.hE) {
    decide(FirstAxis::Alpha, z.hE - u);
  }
  if (const double u = std::fabs(z.DE - d1) / r; a0 > z.hE && z.hE - u > a1 && s < 0) {
    // Delta leads when its travel, in Alpha time, exceeds Alpha's way back past hE - u. Alpha then
    // starts once Delta reaches d1 + sigma r (a0 - hE + u).
    if (-s / r > a0 - z.hE + u) {
      decide(FirstAxis::Delta, d1 + sigma * r * (a0 - z.hE + u));
    } else {
      const double trigger = z.hE - (s + u) / r;
      // A trigger at or below hE cannot be crossed inside the free zone, so the second axis waits
      // until the first has stopped.
      decide(FirstAxis::Alpha, trigger, trigger <= z.hE);
    }
  }
  if (const double u = std::fabs(z.DW - d0) / r; a0 > z.hW + u && a1 < z.hW) {
    decide(FirstAxis::Alpha, z.hW + u);
  }
  if (const double u = std::fabs(z.DW - d1) / r; a0 < z.hW && a1 > z.hW + u && s > 0) {
    if (s / r > z.hW - a0 + u) {
      decide(FirstAxis::Delta, d1 - sigma * r * (z.hW - a0 + u));
    } else {
      const double trigger = z.hW - (s - u) / r;
      decide(FirstAxis::Alpha, trigger, trigger >= z.hW);
    }
  }
  const double da = a1 - a0;
  const bool between = z.hE < a0 && a0 < z.hW && z.hE < a1 && a1 < z.hW;
  const bool westWrongWay = in.tubeWest && s > 0 && s / r < da && a0 < 0;
  const bool eastWrongWay = !in.tubeWest && s < 0 && s / r > da && a0 > 0;
  // Rule 5: both ends lie strictly between hE and hW. From a1 - s/r on, the rest of the Alpha move
  // lasts as long as the Delta move.
  if (between && (westWrongWay || eastWrongWay)) decide(FirstAxis::Alpha, a1 - s / r);
  return order;
}

SlewOrder ForkSlewOrder(double alphaMove, double deltaMove, double targetHourAngle,
                        double speedRatio) {
  SlewOrder order;
  // For example, with r = 0.5, an Alpha move of 1 and a Delta move of -0.2: 0.4 < 1, so Alpha
  // leads and Delta starts at the target hour angle - 0.4.
  if (deltaMove < 0 && std::fabs(deltaMove) / speedRatio < std::fabs(alphaMove)) {
    order.first = FirstAxis::Alpha;
    order.trigger = alphaMove > 0 ? targetHourAngle + deltaMove / speedRatio
                                  : targetHourAngle - deltaMove / speedRatio;
  }
  return order;
}

}  // namespace zelt::pointing
