// Slew planning of a German equatorial mount: which side of the pier the tube ends on, the two
// critical zones where it would hit the pier, and the flip request (a slew to the current
// position). Radians; hour angles in (-pi, pi]. Pure functions, callable from any thread; the
// flip question itself is asked by the caller (see flip_questions.h) on the host's thread.
#pragma once

#include <functional>
#include <optional>

#include "config/settings_records.h"
#include "pointing/flip_questions.h"
#include "pointing/mount_angles.h"

namespace zelt::pointing {

struct GermanSlewInput {
  MountGeometry geometry;
  double latitude = 0;
  double currentRa = 0;  // alpha0, as read at the start of the slew
  double currentDec = 0;
  MechanicalAngles current;  // A0, D0 from CalculePositionMonture
  bool tubeWest = false;     // the pier-side flag before the slew
  double targetRa = 0;
  double targetDec = 0;
  double targetHourAngle = 0;  // H1, the caller's HourAngle of targetRa
  bool parking = false;        // a park sequence is running: never ask
  // The side follows the target's hour angle against Angle_horaire_Retournement whatever the
  // distance (no kept side, no flip request): a slew to the current position flips only when
  // the tube is on the wrong side. The INDI clients' rule.
  bool sideByHourAngle = false;
};

struct GermanPlan {
  MechanicalAngles target;  // A1, D1
  // Set when the target is the current position and flips are allowed: the target is the
  // flipped position, to be reached only if the user answers GoAhead to that question.
  std::optional<FlipColour> question;
};

// The planner's choice:
//  - distance above the threshold and above Rayon_minimal: tube west when H1 <
//    Angle_horaire_Retournement, else east;
//  - distance above the threshold up to Rayon_minimal: the current side is kept;
//  - then, a target in a critical zone is flipped to the other side;
//  - distance at or below the threshold (flip request): the axes stay where they are when
//    Retournement_Autorise is off or a park is running; otherwise the flipped position
//    (A0 -+ pi, not wrapped, and -D0) with the red or the green question;
//  - with sideByHourAngle, the first rule and the critical zones at any distance.
GermanPlan PlanGermanSlew(const GermanSlewInput& input);

// Shows a question and waits for its answer.
using FlipAsker = std::function<FlipAnswer(FlipColour)>;

// The target angles of the plan, asking its question when it has one; nothing when the user
// gave up (the slew then sends no order and changes no state).
std::optional<MechanicalAngles> GermanTarget(const GermanPlan& plan, const FlipAsker& ask);

// The side predicted after a slew to a target of hour angle `hourAngle` (the caller's
// HourAngle of the target): 0 on a fork mount; 1 (tube east) when hR <= H < hR + pi, else 2.
// Neither the flip nor the critical-zone rules are applied.
int GetMountAfterPointing(bool germanMount, double angleHoraireRetournement, double hourAngle);

}  // namespace zelt::pointing
