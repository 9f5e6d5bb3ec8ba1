// The order in which a slew starts its two axes, so that the tube stays clear of the pier
// (German mount) or lowers its declination last (fork mount): both at once, or one first and
// the other once the first has passed a trigger angle. Radians. Pure functions, any thread.
#pragma once

#include "config/settings_records.h"
#include "pointing/mount_angles.h"

namespace zelt::pointing {

enum class FirstAxis { Together, Alpha, Delta };

struct SlewOrder {
  FirstAxis first = FirstAxis::Together;
  // Declanchement: an Alpha-axis angle (German) or an hour angle (fork) when Alpha goes first,
  // a Delta-axis angle when Delta goes first.
  double trigger = 0;
  // The first axis can never reach the trigger inside the free zone (an Alpha-first trigger of
  // rule 2 at or below hE, of rule 4 at or above hW): the second axis starts when the first has
  // stopped, and the slew counts as running until then.
  bool afterFirstStops = false;
};

// r: the fast pointing rates in turns per second, Delta over Alpha. A Delta travel x takes as
// long as an Alpha travel x / r.
double SpeedRatio(const SpeedRecord& speeds);

struct GermanOrderInput {
  MountGeometry geometry;
  double latitude = 0;
  double speedRatio = 1;     // r
  MechanicalAngles current;  // A0, D0
  MechanicalAngles target;   // A1, D1
  bool tubeWest = false;     // the pier-side flag before the slew
};

// The five rules, in order (u: the Delta travel to the zone's declination limit, as Alpha
// travel; s = sigma (D1 - D0)):
//  1 leave the east zone   2 enter the east zone   3 leave the west zone
//  4 enter the west zone   5 between the zones, declination first in the wrong direction.
// When several apply, the last one decides both the first axis and the trigger.
SlewOrder GermanSlewOrder(const GermanOrderInput& input);

// Alpha first when the declination falls and its move is the shorter one: the Delta move starts
// at the hour angle from which the rest of the Alpha move takes as long as the Delta move.
SlewOrder ForkSlewOrder(double alphaMove, double deltaMove, double targetHourAngle,
                        double speedRatio);

}  // namespace zelt::pointing
