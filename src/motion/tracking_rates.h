// The host's tracking-rate orders as pure plans: back to sidereal, solar, lunar, free rates on
// both axes, and the rate questions. Rates are microsteps per second; each order is sent through
// a SendWhenIdle callback so the caller owns the port, the waits and the locks.
//
// Every function checks what it can before the first order: a rate whose timer value does not
// fit (link::RateTimerValue) raises the range error with nothing sent and the rate unchanged.
// Host thread (the record is the start-up's SpeedIntZELT, owned by that thread).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "config/settings_records.h"
#include "link/framed_orders.h"
#include "motion/current_tracking_rate.h"

namespace zelt::motion {

// Sends `order` to `axis` once the axis is idle: the caller waits with WaitStep(waitPlace) while
// AxisBusy(axis), then sends it on the connection's port.
using SendWhenIdle =
    std::function<void(std::string_view waitPlace, int axis, const link::FramedOrder& order)>;

// Wait places of the rate exports.
inline constexpr std::string_view kReturnToSideralPlace = "ReturnToSideralSpeed";
inline constexpr std::string_view kStopFreeSpeedPlace = "StopFreeSpeed";
inline constexpr std::string_view kSolarPlace = "StartSolarEngine";
inline constexpr std::string_view kMoonPlace = "StartMoonEngine";
inline constexpr std::string_view kFreeSpeedPlace = "SetFreeSpeed";

// Sidereal rate multipliers of the Sun and the Moon.
inline constexpr double kSolarFactor = 0.99726222222222222;
inline constexpr double kLunarFactor = 0.9662;

// Round(sidereal x factor), a whole number of microsteps per second (range error when it does
// not fit 64 bits).
double SolarRate(double sidereal);
double LunarRate(double sidereal);

// Back to sidereal: StartTracking to Alpha, NominalRate to Alpha, NominalRate to Delta (each
// when its axis is idle, at `waitPlace`), then `current` := V_Sideral_AD. The stops of King and
// PEC use kReturnToSideralPlace. An error from `send` leaves `current` unchanged.
void ReturnToSidereal(const SpeedRecord& speeds, CurrentTrackingRate& current,
                      std::string_view waitPlace, const SendWhenIdle& send);

// `current` := SolarRate / LunarRate of V_Sideral_AD, then that rate to Alpha at kSolarPlace /
// kMoonPlace. Delta is not touched.
void StartSolarTracking(const SpeedRecord& speeds, CurrentTrackingRate& current,
                        const SendWhenIdle& send);
void StartMoonTracking(const SpeedRecord& speeds, CurrentTrackingRate& current,
                       const SendWhenIdle& send);

// The free-rate order's two rates, microsteps per second; 0 where the host gave 0 (that axis gets
// nothing). `raRate` (the rate at which the target's right ascension grows) and `decRate` (its
// declination, positive northwards) are radians per hour as the host gives them.
//   Alpha: m = 15.041068619585432842 - raRate x 180/pi degrees per hour of the motor,
//          rate = Resol_AD x m / 3600 / 360.
//   Delta: d = decRate, negated on a German mount with the tube west of the pier (there the axis
//          turns towards the south for a growing axis angle); rate = Resol_DEC x d / (2 pi x 3600).
// A positive rate turns a motor its tracking way whatever the direction flags: DIR_AD and DIR_DEC
// only say how the counters count the turning, so they play no part in the rates.
struct FreeRates {
  double alpha = 0;
  double delta = 0;
};
FreeRates FreeRatesOf(const SpeedRecord& speeds, bool germanMount, bool tubeWest, double raRate,
                      double decRate);

// Sends the free rates at kFreeSpeedPlace, Alpha first; both orders are encoded before either is
// sent. The current tracking rate is not changed (a running King or PEC update replaces the
// Alpha rate at its next run).
void SetFreeRates(const SpeedRecord& speeds, bool germanMount, bool tubeWest, double raRate,
                  double decRate, const SendWhenIdle& send);

// The ten rates of GetSpeed_DLL in radians per second (rate / resolution x 2 pi), in its order:
// `trackingRate` (the current one, Alpha), V_Guidage_DEC, V_Corr_P_AD, V_Corr_P_DEC, V_Corr_M_AD,
// V_Corr_M_DEC, V_Point_L_AD, V_Point_L_DEC, V_Point_R_AD, V_Point_R_DEC. A resolution of 0
// raises "Erreur GetSpeed -> Floating point division by zero".
std::array<double, 10> SpeedsRadiansPerSecond(const SpeedRecord& speeds, double trackingRate);

// GetCurrentSpeedRADevice_DLL: measured Alpha rate / current tracking rate; 0 when nothing was
// measured (0) or the ratio has no value (a tracking rate of 0).
double CurrentSpeedRatioRA(double measuredAlphaRate, double trackingRate);

// GetCurrentSpeedDECDevice_DLL: measured Delta rate / Resol_DEC x 86164.48374443188618; 0 when
// nothing was measured, 1.0 when the value cannot be computed (a resolution of 0).
double CurrentSpeedDEC(double measuredDeltaRate, int32_t resolDEC);

// GetKingPEC_DLL: the two bytes it writes (1 or 0) and its result, the PEC byte.
struct KingPecAnswer {
  uint8_t king = 0;
  uint8_t pec = 0;
  uint8_t result = 0;
};
KingPecAnswer KingPecState(bool kingActive, bool pecActive);

}  // namespace zelt::motion
