// The planner's coordinates of the two motors and the current pointing.
// Radians throughout. Hour angles lie in (-pi, pi], negative east of the meridian; latitude is
// positive north. Pure functions, callable from any thread.
//
// Mechanical angles of a German or fork mount, with sigma = sign of the latitude (-1, 0, +1):
//   Alpha-axis angle ("LongitudeHoraire"): H + pi/2 with the tube west of the pier, H - pi/2
//   with it east, brought into (-pi, pi] by one turn.
//   Delta-axis angle ("AnglePolaire"): sigma pi/2 - dec with the tube west, dec - sigma pi/2 with
//   it east, so sigma x angle > 0 means tube west.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings_records.h"

namespace zelt::pointing {

// Below this distance (radians) a slew target counts as the current position: a flip request.
inline constexpr double kSlewDistanceThreshold = 5e-6;

struct MechanicalAngles {
  double alpha = 0;  // Alpha-axis angle
  double delta = 0;  // Delta-axis angle
};

// -1 south of the equator, +1 north of it, 0 on it.
double HemisphereSign(double latitude);

// The Alpha-axis angle of an hour angle for that pier side, in (-pi, pi].
double AlphaAxisAngle(double hourAngle, bool tubeWest);
// The Delta-axis angle of a declination for that pier side.
double DeltaAxisAngle(double declination, bool tubeWest, double latitude);

// The limits of the two critical zones in mechanical angles:
//   east: Alpha angle below hE with sigma x Delta angle above sigma x DE;
//   west: Alpha angle above hW with sigma x Delta angle below sigma x DW.
struct CriticalLimits {
  double hE = 0;  // Angle_horaire_critique_Est - pi/2
  double hW = 0;  // Angle_horaire_critique_Ouest + pi/2
  double DE = 0;  // Declinaison_Critique_Est - sigma pi/2
  double DW = 0;  // sigma pi/2 - Declinaison_Critique_Ouest
};
CriticalLimits CriticalLimitsOf(const MountGeometry& geometry, double latitude);

// The pier-side flag a German slew leaves behind: sigma x (target Delta angle) > 0, tube west.
bool TubeWestAfterSlew(double targetDeltaAngle, double latitude);

// What CalculePositionMonture works from once the position update has run: the site, the
// current coordinates, the time zone (logged only), the hour angle of the current right
// ascension computed by the caller, and the pier-side flag.
struct PointingInput {
  double longitude = 0;
  double rightAscension = 0;
  double declination = 0;
  int32_t timeZoneHours = 0;
  double hourAngle = 0;
  bool tubeWest = false;
  double latitude = 0;
};

// The three current planner values (AngleHorairePointage, LongitudeHorairePointage,
// AnglePolairePointage) and the log lines to write, in order, at place kPositionPlace.
struct CurrentPointing {
  double hourAngle = 0;
  MechanicalAngles angles;
  std::vector<std::string> logLines;
};

inline constexpr const char* kPositionPlace = "CalculePositionMonture";

CurrentPointing CalculePositionMonture(const PointingInput& input);

}  // namespace zelt::pointing
