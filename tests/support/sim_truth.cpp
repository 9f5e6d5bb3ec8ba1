/*
 * Reads the simulator's truth file into a SimTruth and turns its axis counters into a sky position
 * with a spherical geometry of its own. Calibrate must run before Pointing. It stores a reference
 * snapshot and the two mechanical angles at that moment. Pointing adds each axis's turn since the
 * reference and converts the angles to hour angle and declination. It then turns the hour angle
 * into right ascension using the sidereal time passed since calibration.
 */
#include "support/sim_truth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace zelt::test {
namespace {

constexpr double kPi = std::numbers::pi;
// The Earth turns once against the stars in a sidereal day of 86164.0905 s of mean solar time.
constexpr double kSkyRadiansPerSecond = 2 * kPi / 86164.0905;
constexpr double kArcsecPerRadian = 180 * 3600 / kPi;

}  // namespace

// The first line must match the header exactly. Every later line is split at its first space into
// key and value, lines without a space are skipped, and a repeated key keeps its last value. A
// flag is true only for the exact text "1".
std::optional<SimTruth> ReadSimTruth(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != "zelt32-sim truth 1") return std::nullopt;
  std::map<std::string, std::string> values;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) values[line.substr(0, blank)] = line.substr(blank + 1);
  }
  for (const char* key :
       {"time", "counter0", "counter1", "velocity0", "velocity1", "busy0", "busy1", "parked"})
    if (!values.count(key)) return std::nullopt;
  SimTruth truth;
  truth.timeUs = std::stoll(values["time"]);
  for (int axis = 0; axis < 2; ++axis) {
    const std::string n = std::to_string(axis);
    truth.counter[axis] = static_cast<int32_t>(std::stol(values["counter" + n]));
    truth.velocity[axis] = std::stod(values["velocity" + n]);
    truth.busy[axis] = values["busy" + n] == "1";
  }
  truth.parked = values["parked"] == "1";
  return truth;
}

// This is the spherical law of cosines. The clamp keeps acos defined when rounding pushes c just
// past ±1 for nearly equal points. Two points one degree apart in declination give 3600.
double ArcsecBetween(const SkyPoint& a, const SkyPoint& b) {
  const double c =
      std::cos(a.ra - b.ra) * std::cos(a.dec) * std::cos(b.dec) + std::sin(a.dec) * std::sin(b.dec);
  return std::acos(std::clamp(c, -1.0, 1.0)) * kArcsecPerRadian;
}

// sense_ is +1 for an axis whose counter counts with the shaft and -1 otherwise.
TruthJudge::TruthJudge(int32_t resolution, bool alphaCounterWithShaft, bool deltaCounterWithShaft)
    : resolution_(resolution),
      sense_{alphaCounterWithShaft ? 1 : -1, deltaCounterWithShaft ? 1 : -1} {}

void TruthJudge::Calibrate(const SimTruth& truth, double ra, double dec, double hourAngle,
                           bool tubeOverThePole) {
  calibration_ = truth;
  ra0_ = ra;
  hourAngle0_ = hourAngle;
  // Over the pole, the same sky position is reached with θA = h + π and θD = π − dec.
  thetaAlpha0_ = tubeOverThePole ? hourAngle + kPi : hourAngle;
  thetaDelta0_ = tubeOverThePole ? kPi - dec : dec;
}

// The angle turned is 2π times the counted steps over the resolution, so 1152000 of 4608000 steps
// is π/2. A wrap still gives the small difference: going from 2147483647 to -2147483648 counts as
// 1.
double TruthJudge::AxisTurned(int axis, const SimTruth& truth) const {
  // The counters wrap at 32 bits: the difference is taken modulo 2^32.
  const auto counted = static_cast<int32_t>(static_cast<uint32_t>(truth.counter[axis]) -
                                            static_cast<uint32_t>(calibration_.counter[axis]));
  return 2 * kPi * sense_[axis] * static_cast<double>(counted) / resolution_;
}

SkyPoint TruthJudge::Pointing(const SimTruth& truth) const {
  const double thetaAlpha = thetaAlpha0_ + AxisTurned(0, truth);
  const double thetaDelta = thetaDelta0_ + AxisTurned(1, truth);
  const double x = std::cos(thetaDelta) * std::cos(thetaAlpha);
  const double y = std::cos(thetaDelta) * std::sin(thetaAlpha);
  const double z = std::sin(thetaDelta);
  // atan2 puts the hour angle in (−π, π].
  const double hourAngle = std::atan2(y, x);
  // The sidereal angle now is the one at the calibration, ra0 + h0, plus the sky's turn since.
  const double skyTurn = kSkyRadiansPerSecond * (truth.timeUs - calibration_.timeUs) * 1e-6;
  SkyPoint at;
  // Right ascension is the sidereal angle minus the hour angle, and std::remainder folds it into
  // [−π, π].
  at.ra = std::remainder(ra0_ + hourAngle0_ + skyTurn - hourAngle, 2 * kPi);
  at.hourAngle = hourAngle;
  at.dec = std::asin(std::clamp(z, -1.0, 1.0));
  at.tubeOverThePole = std::cos(thetaDelta) < 0;
  return at;
}

}  // namespace zelt::test
