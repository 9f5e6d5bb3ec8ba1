// The in-memory settings of the driver, filled at connection start-up from the settings store
// (config/startup_settings.h) and changed by the configuration entry and the rate orders (King
// and PEC flags). The current tracking rate lives with the rates (motion/current_tracking_rate.h).
// Written and read on the host's user-interface thread unless a field says otherwise.
// The pier side `TelescopeZenithOuest` lives with the position (position/position_tracker.h)
// and the PEC tables in use with the rates (motion/pec_state.h, PecLock).
#pragma once

#include <array>
#include <cstdint>

namespace zelt {

// Axis rates, accelerations, resolutions, direction flags and the time zone. Rates are
// microsteps per second; the controller takes a rate r as the timer value 80000000 / r.
struct SpeedRecord {
  double V_Guidage_AD = 0;  // configured guide (sidereal tracking) rate
  double V_Sideral_AD = 0;  // the sidereal rate the rate orders restore, copy of V_Guidage_AD
  double V_Corr_P_AD = 0;   // correction rate, positive sense
  double V_Corr_M_AD = 0;   // correction rate, negative sense
  double V_Point_L_AD = 0;  // slow pointing rate
  double V_Point_R_AD = 0;  // fast pointing rate
  int32_t Accel_AD = 0;     // acceleration index 0..3
  double V_Guidage_DEC = 0;
  double V_Corr_P_DEC = 0;
  double V_Corr_M_DEC = 0;
  double V_Point_L_DEC = 0;
  double V_Point_R_DEC = 0;
  int32_t Accel_DEC = 0;
  int32_t Resol_AD = 0;       // microsteps per turn of the Alpha axis, never 0 once read
  int32_t Resol_DEC = 0;      // microsteps per turn of the Delta axis, never 0 once read
  bool DIR_AD = false;        // true: the Alpha counter runs in the inverse sense
  bool DIR_DEC = false;       // true: the Delta counter runs in the inverse sense
  int32_t TimeZoneHours = 0;  // whole hours, UTC = local + hours; shown and logged only
};

// Slew-planner geometry (all angles in radians).
struct MountGeometry {
  bool Passage_Interdit = false;       // fork mount: no slew across the lower meridian
  bool Retournement_Autorise = false;  // meridian flip allowed
  double Angle_horaire_Retournement = 0;
  double Angle_horaire_critique_Est = 0;
  double Angle_horaire_critique_Ouest = 0;
  double Rayon_minimal = 0;
  double Declinaison_Critique_Est = 0;
  double Declinaison_Critique_Ouest = 0;
};

struct BacklashSettings {
  bool Backlash_Activated = false;
  double Backlash = 0;  // arc minutes
  int32_t Backlash_Delta_Mode = 0;
  int32_t Backlash_Pause = 0;  // milliseconds
  int32_t stepsAlpha = 0;      // Round(Resol_AD x Backlash / 60 / 360)
  int32_t stepsDelta = 0;      // Round(Resol_DEC x Backlash / 60 / 360)
};

// Park position read at start-up (radians).
struct ParkSettings {
  double Park_AH = 0;   // hour angle
  double Park_Dec = 0;  // declination
};

// PEC harmonic tables, arc seconds (of sidereal motion for phase and period); slots 1..20 are
// used (slot 0 stays 0), the store fills slots 1..4.
struct PecTables {
  static constexpr int kSlots = 20;
  std::array<double, kSlots + 1> amplitude{};
  std::array<double, kSlots + 1> phase{};
  std::array<double, kSlots + 1> period{};  // 0: harmonic not used
};

struct SettingsRecords {
  SpeedRecord SpeedIntZELT;
  MountGeometry geometry;
  BacklashSettings backlash;
  ParkSettings park;
  PecTables pec;                   // as read; the tables in use live in motion::PecState
  bool Monture_Allemande = false;  // German equatorial mount (else fork)
  bool PEC_Activated = false;
  bool King_Activated = false;
  double Longitude = 0;  // radians, positive west
  double Latitude = 0;   // radians, positive north
  bool LogEnabled = false;
};

}  // namespace zelt
