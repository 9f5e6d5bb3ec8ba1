// The host's tracking-rate orders on the connection: back to sidereal, solar, lunar and free
// rates, King and PEC on and off, and the rate questions. It changes the current tracking rate
// (motion/current_tracking_rate.h), the King and PEC flags of the settings and the PEC tables in
// use (PecLock), reads the console's measured rates (ConsoleLock) and tells its PEC listener (the
// console's "PEC Interne" page) when PEC starts or stops.
//
// Orders go to an axis once AxisBusy is false (AxisControl::SendWhenIdle), so a backlash take-up
// or a slew in progress is waited for, with message pumping. Every order is encoded before the
// first one goes out: a rate without a timer value (0, or too slow for 32 bits) raises the range
// error with nothing sent and the rate and settings unchanged. Orders that need the port raise
// kNoConnectionText while no connection is open. Host thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "config/settings_records.h"
#include "motion/current_tracking_rate.h"
#include "motion/pec_state.h"
#include "motion/tracking_rates.h"

namespace zelt::diag {
struct ConsoleState;
}
namespace zelt::link {
class ControllerLink;
}
namespace zelt::position {
class PositionTracker;
}

namespace zelt::motion {

class AxisControl;

inline constexpr const char* kNoConnectionText = "Commande ZELT32 impossible : pas de connexion !";

struct RateControlParts {
  AxisControl& axes;
  link::ControllerLink& link;
  SettingsRecords& settings;
  CurrentTrackingRate& trackingRate;
  GuardedPecState& pec;
  diag::ConsoleState& consoleValues;
  position::PositionTracker& position;
};

class RateControl {
 public:
  explicit RateControl(const RateControlParts& parts) : p_(parts) {}

  // Called after PEC started or stopped (the settings' PEC_Activated holds the new state), on
  // the caller's thread. Set once, at assembly.
  void SetPecListener(std::function<void()> listener) { pecListener_ = std::move(listener); }

  // StartTracking and NominalRate to Alpha, NominalRate to Delta, then the sidereal rate is the
  // current one. `waitPlace`: kReturnToSideralPlace or kStopFreeSpeedPlace.
  void ReturnToSidereal(std::string_view waitPlace);
  void StartSolar();
  void StartMoon();
  // Radians per hour, 0 for an axis the host leaves alone (tracking_rates.h, FreeRatesOf).
  void SetFreeRates(double raRate, double decRate);

  // King on: the next periodic update applies it; nothing is sent.
  void StartKing() { p_.settings.King_Activated = true; }
  // King off, then back to sidereal.
  void StopKing();
  // The host's open arrays become the PEC tables and PEC starts; the PEC listener is told. More
  // than 20 periods, or fewer phases or amplitudes than periods, raise before PecLock is taken,
  // with tables, flag and page unchanged. Nothing is sent.
  void StartPec(std::span<const double> periods, std::span<const double> phases,
                std::span<const double> amplitudes);
  // PEC off, back to sidereal; the PEC listener is told.
  void StopPec();

  KingPecAnswer KingPec() const;
  // GetSpeed_DLL's ten rates, radians per second; errors as "Erreur GetSpeed -> " + message.
  std::array<double, 10> Speeds() const;
  // Measured Alpha rate / current tracking rate (0 when not measured).
  double CurrentSpeedRA() const;
  // Measured Delta rate in the host's unit (0 when not measured, 1.0 when it has no value).
  double CurrentSpeedDEC() const;

 private:
  void RequireConnection() const;
  SendWhenIdle Sender();
  void TellPecListener();

  RateControlParts p_;
  std::function<void()> pecListener_;
};

}  // namespace zelt::motion
