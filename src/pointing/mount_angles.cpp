/*
 * Turns an hour angle and declination into the two motor angles for a pier side, expresses the
 * critical-zone settings in those same angles, and assembles the current pointing with its log
 * lines. HemisphereSign feeds both the Delta conversion and the zone limits, so on the equator the
 * pole term is zero in both.
 */
#include "pointing/mount_angles.h"

#include "common/format.h"
#include "common/numbers.h"

namespace zelt::pointing {

double HemisphereSign(double latitude) {
  if (latitude > 0) return 1;
  if (latitude < 0) return -1;
  return 0;
}

// Example: H = 2.0 with the tube west gives 3.5708, above pi, so one turn off gives -2.7124; with
// the tube east, H = -2.0 gives -3.5708, which wraps to 2.7124.
double AlphaAxisAngle(double hourAngle, bool tubeWest) {
  if (tubeWest) {
    double angle = hourAngle + kPi / 2;
    if (angle > kPi) angle -= kTwoPi;
    return angle;
  }
  double angle = hourAngle - kPi / 2;
  if (angle < -kPi) angle += kTwoPi;
  return angle;
}

double DeltaAxisAngle(double declination, bool tubeWest, double latitude) {
  const double pole = HemisphereSign(latitude) * kPi / 2;
  return tubeWest ? pole - declination : declination - pole;
}

CriticalLimits CriticalLimitsOf(const MountGeometry& geometry, double latitude) {
  const double pole = HemisphereSign(latitude) * kPi / 2;
  return {geometry.Angle_horaire_critique_Est - kPi / 2,
          geometry.Angle_horaire_critique_Ouest + kPi / 2, geometry.Declinaison_Critique_Est - pole,
          pole - geometry.Declinaison_Critique_Ouest};
}

// On the equator sigma is 0, so the flag comes out false (tube east) whatever the angle.
bool TubeWestAfterSlew(double targetDeltaAngle, double latitude) {
  return HemisphereSign(latitude) * targetDeltaAngle > 0;
}

CurrentPointing CalculePositionMonture(const PointingInput& input) {
  CurrentPointing result;
  result.hourAngle = input.hourAngle;
  result.angles = {AlphaAxisAngle(input.hourAngle, input.tubeWest),
                   DeltaAxisAngle(input.declination, input.tubeWest, input.latitude)};
  result.logLines = {
      "CalculePositionMonture->AH                  =" + ShortestText(input.longitude) + " " +
          ShortestText(input.rightAscension) + " " + ShortestText(input.timeZoneHours),
      "CalculePositionMonture->AngleHorairePointage=" + ShortestText(input.hourAngle),
      "CalculePositionMonture->LongitudeHorairePointage=" + ShortestText(result.angles.alpha),
      "CalculePositionMonture->AnglePolairePointage    =" + ShortestText(result.angles.delta),
  };
  return result;
}

}  // namespace zelt::pointing
