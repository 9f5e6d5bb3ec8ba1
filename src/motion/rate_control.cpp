/*
 * RateControl hands each host rate order to the plans of tracking_rates.h. It passes the settings'
 * SpeedIntZELT record, the current tracking rate and a Sender callback that routes every order
 * through AxisControl::SendWhenIdle. The orders that send call RequireConnection first, so with no
 * open link they raise before any flag or rate changes. StartPec, KingPec, Speeds and the
 * CurrentSpeed questions send nothing and do not check the link. The King and PEC stops clear
 * their flag before returning to sidereal.
 */
#include "motion/rate_control.h"

#include "common/error.h"
#include "diag/console_state.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"
#include "motion/pec_correction.h"
#include "position/position_tracker.h"

namespace zelt::motion {

void RateControl::RequireConnection() const {
  if (!p_.link.IsOpen()) Raise(kNoConnectionText);
}

// The lambda captures `this`, so the callback must not outlive this RateControl; each call waits
// on AxisControl until the axis is idle, then sends.
SendWhenIdle RateControl::Sender() {
  return [this](std::string_view place, int axis, const link::FramedOrder& order) {
    p_.axes.SendWhenIdle(place, axis, order);
  };
}

void RateControl::TellPecListener() {
  if (pecListener_) pecListener_();
}

void RateControl::ReturnToSidereal(std::string_view waitPlace) {
  RequireConnection();
  motion::ReturnToSidereal(p_.settings.SpeedIntZELT, p_.trackingRate, waitPlace, Sender());
}

void RateControl::StartSolar() {
  RequireConnection();
  StartSolarTracking(p_.settings.SpeedIntZELT, p_.trackingRate, Sender());
}

void RateControl::StartMoon() {
  RequireConnection();
  StartMoonTracking(p_.settings.SpeedIntZELT, p_.trackingRate, Sender());
}

void RateControl::SetFreeRates(double raRate, double decRate) {
  RequireConnection();
  motion::SetFreeRates(p_.settings.SpeedIntZELT, p_.settings.Monture_Allemande,
                       p_.position.TubeWest(), raRate, decRate, Sender());
}

// The link check comes before the flag change, so with no connection King stays on; once past it,
// King stays off even if the return to sidereal raises.
void RateControl::StopKing() {
  RequireConnection();
  p_.settings.King_Activated = false;
  ReturnToSidereal(kReturnToSideralPlace);
}

// LoadPecTables may raise; the tables are then only copied into the shared PecState inside With,
// under PecLock.
void RateControl::StartPec(std::span<const double> periods, std::span<const double> phases,
                           std::span<const double> amplitudes) {
  // Checked and built aside: a refused table leaves the one in use and PecLock untouched.
  PecTables tables;
  LoadPecTables(tables, periods, phases, amplitudes);
  p_.pec.With([&](PecState& state) { state.tables = tables; });
  p_.settings.PEC_Activated = true;
  TellPecListener();
}

// The listener is told before the orders go out, so the page shows PEC off even when
// ReturnToSidereal raises.
void RateControl::StopPec() {
  RequireConnection();
  p_.settings.PEC_Activated = false;
  TellPecListener();
  ReturnToSidereal(kReturnToSideralPlace);
}

KingPecAnswer RateControl::KingPec() const {
  return KingPecState(p_.settings.King_Activated, p_.settings.PEC_Activated);
}

std::array<double, 10> RateControl::Speeds() const {
  return SpeedsRadiansPerSecond(p_.settings.SpeedIntZELT, p_.trackingRate.Get());
}

double RateControl::CurrentSpeedRA() const {
  const double measured = p_.consoleValues.values.Get().measuredAlphaRate;
  return CurrentSpeedRatioRA(measured, p_.trackingRate.Get());
}

double RateControl::CurrentSpeedDEC() const {
  const double measured = p_.consoleValues.values.Get().measuredDeltaRate;
  return motion::CurrentSpeedDEC(measured, p_.settings.SpeedIntZELT.Resol_DEC);
}

}  // namespace zelt::motion
