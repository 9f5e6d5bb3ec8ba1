// A slew from the planner's angles to the orders: the step counts of both axes, how they are
// started (both at once, or one now and the other from the one-second delay timer), the delay
// timer's trigger test, and the log lines of the slew export. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/settings_records.h"
#include "pointing/mount_angles.h"
#include "pointing/slew_order.h"

namespace zelt::pointing {

// Slew precision reported to the host: two arc minutes, radians.
inline constexpr double kSlewPrecision = 0.0005817764173314432;

struct SlewSteps {
  int32_t alpha = 0;
  int32_t delta = 0;
};

// Round(resolution x move / 2 pi) per axis, half to even; a count outside 32 bits raises the
// range error.
SlewSteps SlewStepCounts(double alphaMove, double deltaMove, const SpeedRecord& speeds);

// The delay timer's state for a slew whose axes do not start together.
struct DelayedStart {
  FirstAxis first = FirstAxis::Alpha;  // started at once, and watched by the timer
  int32_t firstSteps = 0;
  double trigger = 0;        // Declanchement
  bool alphaRising = false;  // AlphaCroissant: Alpha move > 0
  bool deltaRising = false;  // DeltaCroissant: sigma x Delta move > 0
  int32_t moveSteps = 0;     // MoveSteps: the second axis's count, sent when the trigger fires
  bool afterFirstStops = false;

  int FirstAxisNumber() const { return first == FirstAxis::Delta ? 1 : 0; }
  int SecondAxisNumber() const { return first == FirstAxis::Delta ? 0 : 1; }
};

// The start of a slew from its order and its step counts once the backlash rule has enlarged
// them. Nothing for a slew whose axes start together (MoveAxes: Delta order, then Alpha).
std::optional<DelayedStart> DelayedStartOf(const SlewOrder& order, SlewSteps steps,
                                           double alphaMove, double deltaMove, double latitude);

// What one tick of the delay timer sees, after CalculePositionMonture has refreshed the
// current planner values.
struct DelayTick {
  bool germanMount = false;
  CriticalLimits zones;  // hE and hW are used (German mount)
  double latitude = 0;
  double hourAngle = 0;     // AngleHorairePointage
  MechanicalAngles angles;  // LongitudeHorairePointage, AnglePolairePointage
  bool firstAxisIdle = false;
};

// Whether this tick starts the second axis (MoveAxis (SecondAxisNumber(), moveSteps),
// then the timer is disabled):
//  - Alpha watched, German mount: the Alpha angle has passed the trigger in its direction of
//    motion and lies strictly between hE and hW;
//  - Alpha watched, fork mount: the hour angle has passed the trigger in its direction;
//  - Delta watched: the Delta angle has passed the trigger in the direction of sigma x motion
//    (compared as sigma x angle, so the test holds south of the equator too);
//  - in every case, once the first axis has stopped: it has done all it was to do first, and
//    the second axis must not be left unmoved.
bool DelayTriggerFires(const DelayedStart& delay, const DelayTick& tick);

// Whether an armed delay timer keeps the slew running for END_TelescopeSeekerDevice_DLL.
inline bool DelayHoldsSlewOpen(const DelayedStart& delay) {
  return delay.afterFirstStops;
}

// The log lines of the slew export (place name empty), in the order it writes them.
std::string SeekerStartLine(double ra, double dec, double latitude, double longitude);
std::string SeekerHourAngleLine(double longitude, double ra, int32_t timeZoneHours);
std::string SeekerTargetHourAngleLine(double hourAngle);
std::string SeekerMoveStepsLine(SlewSteps steps);
inline constexpr const char* kSeekerRefreshFailedLine = "End Slew with error!";
inline constexpr const char* kSeekerBacklashLine = "Backslash enabled";
inline constexpr const char* kSeekerEndLine = "End Slewing";
inline constexpr const char* kSeekerStoppedLine = "Slew stopped while it started";

// END_TelescopeSeekerDevice_DLL's place and lines.
inline constexpr const char* kSeekerEndPlace = "END_TelescopeSeeker";
inline constexpr const char* kNotSlewingLine = "Telescope is not slewing";
inline constexpr const char* kSlewingLine = "Telescope slewing";

}  // namespace zelt::pointing
