/*
 * Turns the mount properties' values into driver options, then stores them and applies them to the
 * settings in use. ToMountOptions converts the clients' units to radians and milliseconds.
 * WriteMountOptions and ApplyMountOptions then take the same MountOptions: the first for the
 * settings store, the second for the running settings and the park state.
 */
#include "indi/mount_options.h"

#include "common/numbers.h"
#include "config/settings_table.h"
#include "config/startup_settings.h"
#include "indi/units.h"
#include "platform/settings_store.h"

namespace zelt::indi {

using S = config::Setting;

MountOptions ToMountOptions(const MountOptionValues& v) {
  MountOptions o;
  o.german = v.german;
  // Hours become radians at pi/12 per hour: 6 h gives pi/2.
  o.geometry.Angle_horaire_Retournement = HoursToRadians(v.flipHourAngleHours);
  o.geometry.Angle_horaire_critique_Est = HoursToRadians(v.criticalEastHours);
  o.geometry.Angle_horaire_critique_Ouest = HoursToRadians(v.criticalWestHours);
  o.geometry.Declinaison_Critique_Est = DegreesToRadians(v.criticalDecEastDegrees);
  o.geometry.Declinaison_Critique_Ouest = DegreesToRadians(v.criticalDecWestDegrees);
  o.geometry.Rayon_minimal = DegreesToRadians(v.minimalRadiusDegrees);
  o.geometry.Retournement_Autorise = v.flipOnRequest;
  o.geometry.Passage_Interdit = v.noAntimeridian;
  o.backlash = v.backlash;
  // The backlash amount stays in arc minutes; only the pause changes unit.
  o.backlashArcmin = v.backlashArcmin;
  o.backlashDeltaMode = v.backlashDeltaMode;
  // Seconds to rounded milliseconds: 1.25 s gives 1250, 0.0004 s gives 0.
  o.backlashPauseMs = RoundToInt32(v.backlashPauseSeconds * 1000.0);
  return o;
}

void WriteMountOptions(platform::SettingsStore& store, const MountOptions& o) {
  const MountGeometry& g = o.geometry;
  config::WriteStored(store, S::Monture_Allemande, o.german);
  config::WriteStored(store, S::Angle_horaire_Retournement, g.Angle_horaire_Retournement);
  config::WriteStored(store, S::Angle_horaire_critique_Est, g.Angle_horaire_critique_Est);
  config::WriteStored(store, S::Angle_horaire_critique_Ouest, g.Angle_horaire_critique_Ouest);
  config::WriteStored(store, S::Declinaison_Critique_Est, g.Declinaison_Critique_Est);
  config::WriteStored(store, S::Declinaison_Critique_Ouest, g.Declinaison_Critique_Ouest);
  config::WriteStored(store, S::Rayon_minimal, g.Rayon_minimal);
  config::WriteStored(store, S::Retournement_Autorise, g.Retournement_Autorise);
  config::WriteStored(store, S::Passage_Interdit, g.Passage_Interdit);
  config::WriteStored(store, S::Backlash_Activated, o.backlash);
  config::WriteStored(store, S::Backlash, o.backlashArcmin);
  config::WriteStored(store, S::Backlash_Delta_Mode, o.backlashDeltaMode);
  config::WriteStored(store, S::Backlash_Pause, o.backlashPauseMs);
}

void ApplyMountOptions(SettingsRecords& settings, const MountOptions& o,
                       pointing::ParkState& park) {
  settings.Monture_Allemande = o.german;
  settings.geometry = o.geometry;
  BacklashSettings& b = settings.backlash;
  // The park always records the new switch, so the flag it sets back at its end is the user's
  // latest choice.
  park.KeepBacklash(o.backlash);
  // While a park runs, the switch in use is left as the park set it.
  if (!park.Parking()) b.Backlash_Activated = o.backlash;
  b.Backlash = o.backlashArcmin;
  b.Backlash_Delta_Mode = o.backlashDeltaMode;
  b.Backlash_Pause = o.backlashPauseMs;
  // Step counts are computed only once the resolutions are known (non-zero), and from the amount
  // just set above, so they must follow the assignment of Backlash.
  const SpeedRecord& speeds = settings.SpeedIntZELT;
  if (speeds.Resol_AD > 0) {
    b.stepsAlpha = config::BacklashSteps(S::Resol_AD, speeds.Resol_AD, b.Backlash);
  }
  if (speeds.Resol_DEC > 0) {
    b.stepsDelta = config::BacklashSteps(S::Resol_DEC, speeds.Resol_DEC, b.Backlash);
  }
}

}  // namespace zelt::indi
