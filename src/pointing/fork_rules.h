// Slew planning of a fork mount: the Alpha move either the short way round the hour axis or,
// with Passage_Interdit, never across the lower meridian (H = +-pi). Radians; dates in days
// since 1899-12-30. Pure functions, callable from any thread.
#pragma once

#include <optional>

namespace zelt::pointing {

// The last slew, written at the end of each slew: the target right ascension as the slew used
// it (possibly one turn above the host's), its declination and hour angle, and the local clock
// time (Now) at which it was planned.
struct LastSlew {
  double ra = 0;
  double dec = 0;
  double hourAngle = 0;
  double time = 0;
};

struct ForkSlewInput {
  bool passageInterdit = false;
  double currentRa = 0;  // alpha0, as read at the start of the slew
  double currentDec = 0;
  double targetRa = 0;
  double targetDec = 0;
  double targetHourAngle = 0;        // H1, the caller's HourAngle of targetRa
  double currentHourAngle = 0;       // the caller's HourAngle of currentRa
  std::optional<LastSlew> lastSlew;  // none before the first slew of the connection
  double now = 0;                    // local clock, days
};

struct ForkPlan {
  double alphaMove = 0;   // Delta A, radians of the Alpha axis
  double deltaMove = 0;   // Delta D = dec1 - dec0
  double deltaAngle = 0;  // D1 = dec1 - pi/2, for the backlash rule
  // The target right ascension from here on: one turn above the host's when the short way
  // crosses 0 downwards. The slew export writes it back into the host's variable.
  double targetRa = 0;
  // With Passage_Interdit, the new AngleHorairePointage: extrapolated from the last slew when
  // the mount still reports that slew's exact target (its hour angle may then lie beyond +-pi,
  // so that the way back never crosses the lower meridian), else the current hour angle.
  std::optional<double> hourAngle;
};

ForkPlan PlanForkSlew(const ForkSlewInput& input);

}  // namespace zelt::pointing
