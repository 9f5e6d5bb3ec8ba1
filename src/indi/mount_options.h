// The mount settings the INDI driver exposes as properties (saved in the INDI configuration):
// mount kind, the German mount's flip geometry and flip-on-request switch, the fork's
// anti-meridian rule, and the backlash compensation. The property values, in the clients' units,
// become the driver's settings: written to the settings store, so that the next connection's
// start-up reads them, and applied to the settings in use while connected.
// Pure functions; the store is the caller's.
#pragma once

#include <cstdint>

#include "config/settings_records.h"
#include "pointing/park_state.h"

namespace zelt::platform {
class SettingsStore;
}

namespace zelt::indi {

// As the properties hold them: hour angles in hours, declinations and the radius in degrees,
// the backlash in arc minutes and its pause in seconds.
struct MountOptionValues {
  bool german = false;
  double flipHourAngleHours = 0;      // Angle_horaire_Retournement
  double criticalEastHours = 0;       // Angle_horaire_critique_Est (negative)
  double criticalWestHours = 0;       // Angle_horaire_critique_Ouest
  double criticalDecEastDegrees = 0;  // Declinaison_Critique_Est
  double criticalDecWestDegrees = 0;  // Declinaison_Critique_Ouest
  double minimalRadiusDegrees = 0;    // Rayon_minimal
  bool flipOnRequest = false;         // Retournement_Autorise
  bool noAntimeridian = false;        // Passage_Interdit
  bool backlash = false;              // Backlash_Activated
  double backlashArcmin = 20;         // Backlash
  int32_t backlashDeltaMode = 0;      // Backlash_Delta_Mode
  double backlashPauseSeconds = 0;    // Backlash_Pause
};

// The options in the driver's units (radians, milliseconds).
struct MountOptions {
  bool german = false;
  MountGeometry geometry;
  bool backlash = false;
  double backlashArcmin = 0;
  int32_t backlashDeltaMode = 0;
  int32_t backlashPauseMs = 0;
};

MountOptions ToMountOptions(const MountOptionValues& values);

// Writes the options under their settings-store names. Raises what the store raises.
void WriteMountOptions(platform::SettingsStore& store, const MountOptions& options);

// Applies the options to the settings in use: geometry, mount kind, backlash (the step counts
// follow the resolutions once these are known). While a park runs, the backlash switch goes to
// the flag the park keeps and sets back at its end; otherwise to both.
void ApplyMountOptions(SettingsRecords& settings, const MountOptions& options,
                       pointing::ParkState& park);

}  // namespace zelt::indi
