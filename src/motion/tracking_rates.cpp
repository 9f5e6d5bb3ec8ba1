/*
 * Each plan checks what it can, builds its framed orders, and only then hands them to the caller's
 * SendWhenIdle callback. The plans that change the current tracking rate update it at a fixed
 * point in their sequence, so an error from encoding or sending leaves a known state.
 */
#include "motion/tracking_rates.h"

#include <cmath>

#include "common/error.h"
#include "common/numbers.h"
#include "link/orders.h"

namespace zelt::motion {
namespace {

using link::kAlphaAxis;
using link::kDeltaAxis;

constexpr double kSiderealDegreesPerHour = 15.041068619585432842;
constexpr double kDegreesPerRadian = 57.295779513082322865;
constexpr double kRadianSecondsPerTurn = 22619.467105846511318;  // 2 pi x 3600
constexpr double kDecRateSeconds = 86164.48374443188618;

// Example: V_Sideral_AD 1000 with kSolarFactor gives 997.26, rounded to 997. SetRate encodes
// before Set, so a refused rate leaves `current` unchanged. `current` is set before the send,
// though, so a failing send leaves the new rate stored.
void StartRate(const SpeedRecord& speeds, CurrentTrackingRate& current, double factor,
               std::string_view place, const SendWhenIdle& send) {
  const double rate = static_cast<double>(Round(speeds.V_Sideral_AD * factor));
  const link::FramedOrder order = link::framed::SetRate(rate);  // refuses before any change
  current.Set(rate);
  send(place, kAlphaAxis, order);
}

}  // namespace

double SolarRate(double sidereal) {
  return static_cast<double>(Round(sidereal * kSolarFactor));
}

double LunarRate(double sidereal) {
  return static_cast<double>(Round(sidereal * kLunarFactor));
}

// The sidereal rate is stored only after all three sends return.
void ReturnToSidereal(const SpeedRecord& speeds, CurrentTrackingRate& current,
                      std::string_view waitPlace, const SendWhenIdle& send) {
  send(waitPlace, kAlphaAxis, link::framed::StartTracking());
  send(waitPlace, kAlphaAxis, link::framed::NominalRate());
  send(waitPlace, kDeltaAxis, link::framed::NominalRate());
  current.Set(speeds.V_Sideral_AD);
}

void StartSolarTracking(const SpeedRecord& speeds, CurrentTrackingRate& current,
                        const SendWhenIdle& send) {
  StartRate(speeds, current, kSolarFactor, kSolarPlace, send);
}

void StartMoonTracking(const SpeedRecord& speeds, CurrentTrackingRate& current,
                       const SendWhenIdle& send) {
  StartRate(speeds, current, kLunarFactor, kMoonPlace, send);
}

FreeRates FreeRatesOf(const SpeedRecord& speeds, bool germanMount, bool tubeWest, double raRate,
                      double decRate) {
  FreeRates rates;
  if (raRate != 0) {
    const double motorDegreesPerHour = kSiderealDegreesPerHour - raRate * kDegreesPerRadian;
    rates.alpha = speeds.Resol_AD * motorDegreesPerHour / 3600 / 360;
  }
  if (decRate != 0) {
    const double d = germanMount && tubeWest ? -decRate : decRate;
    rates.delta = speeds.Resol_DEC * d / kRadianSecondsPerTurn;
  }
  return rates;
}

void SetFreeRates(const SpeedRecord& speeds, bool germanMount, bool tubeWest, double raRate,
                  double decRate, const SendWhenIdle& send) {
  const FreeRates rates = FreeRatesOf(speeds, germanMount, tubeWest, raRate, decRate);
  // Both encoded first: a Delta rate without a timer value must not leave Alpha changed alone.
  link::FramedOrder alpha, delta;
  if (raRate != 0) alpha = link::framed::SetRate(rates.alpha);
  if (decRate != 0) delta = link::framed::SetRate(rates.delta);
  if (raRate != 0) send(kFreeSpeedPlace, kAlphaAxis, alpha);
  if (decRate != 0) send(kFreeSpeedPlace, kDeltaAxis, delta);
}

std::array<double, 10> SpeedsRadiansPerSecond(const SpeedRecord& s, double trackingRate) {
  // The check comes first because the lambdas divide by each resolution.
  if (s.Resol_AD == 0 || s.Resol_DEC == 0)
    Raise("Erreur GetSpeed -> Floating point division by zero");
  const auto alpha = [&](double rate) { return rate / s.Resol_AD * kTwoPi; };
  const auto delta = [&](double rate) { return rate / s.Resol_DEC * kTwoPi; };
  return {alpha(trackingRate),   delta(s.V_Guidage_DEC), alpha(s.V_Corr_P_AD),
          delta(s.V_Corr_P_DEC), alpha(s.V_Corr_M_AD),   delta(s.V_Corr_M_DEC),
          alpha(s.V_Point_L_AD), delta(s.V_Point_L_DEC), alpha(s.V_Point_R_AD),
          delta(s.V_Point_R_DEC)};
}

double CurrentSpeedRatioRA(double measuredAlphaRate, double trackingRate) {
  // A measured 0 returns 0 before the division. With a tracking rate of 0, 100 / 0 gives infinity
  // and 0 / 0 gives NaN, and isfinite turns both into 0.
  if (measuredAlphaRate == 0) return 0;
  const double ratio = measuredAlphaRate / trackingRate;
  return std::isfinite(ratio) ? ratio : 0;
}

double CurrentSpeedDEC(double measuredDeltaRate, int32_t resolDEC) {
  // The measured value is tested first, so a measured 0 with a resolution of 0 gives 0, not 1.0.
  if (measuredDeltaRate == 0) return 0;
  if (resolDEC == 0) return 1.0;
  return measuredDeltaRate / resolDEC * kDecRateSeconds;
}

KingPecAnswer KingPecState(bool kingActive, bool pecActive) {
  const uint8_t pec = pecActive ? 1 : 0;
  // The result byte is the PEC byte repeated.
  return {static_cast<uint8_t>(kingActive ? 1 : 0), pec, pec};
}

}  // namespace zelt::motion
