// The simulator's own account of the mount (`zelt32-sim --truth FILE`), and a judge that turns
// it into the sky position the tube points at, by a geometry of its own: the driver's
// conversions and plans are never used, so a sign error made both in reading the counters and in
// planning a slew (which cancels out in the position the driver reports) shows here.
//
// The mount, as the wire protocol and the controller define it:
// - an axis turns by 2π for `resolution` microsteps of its shaft;
// - the counter counts the shaft's steps against the shaft's + sense, or with it when the
//   axis's direction byte (memory 21) is 1;
// - Alpha's + sense makes the hour angle grow (the sky's way: tracking holds a star);
// - Delta's + sense moves the tube north while the tube is on its normal side (the host's
//   direction 0, north, is the + order of the Delta axis) and south once it has gone over the
//   pole: on a German mount the tube west of the pier.
// So the two mechanical angles (θA, θD) point the tube at the hour angle and declination of the
// unit vector (cos θD cos θA, cos θD sin θA, sin θD): (θA, θD) and (θA + π, π − θD) are the two
// ways of reaching one sky position, the second one with the tube over the pole (cos θD < 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt::test {

// One snapshot of the truth file (written by the simulator after every order it runs).
struct SimTruth {
  int64_t timeUs = 0;  // the simulator's clock at the order
  int32_t counter[2] = {0, 0};
  double velocity[2] = {0, 0};  // microsteps per second, shaft sense
  bool busy[2] = {false, false};
  bool parked = false;

  // Neither axis runs a move: what it points at changes only by tracking.
  bool AtRest() const { return !busy[0] && !busy[1]; }
};

// The snapshot in `path`, or nothing when the file is missing or not a complete truth text.
std::optional<SimTruth> ReadSimTruth(const std::string& path);

struct SkyPoint {
  double ra = 0;         // radians
  double dec = 0;        // radians
  double hourAngle = 0;  // radians, in (−π, π]: where the tube points, whether it tracks or not
  bool tubeOverThePole = false;  // cos θD < 0: on a German mount, the tube west of the pier
};

// The angle between two sky positions, in arc seconds.
double ArcsecBetween(const SkyPoint& a, const SkyPoint& b);

class TruthJudge {
 public:
  // `resolution`: microsteps per axis turn. `counterWithShaft`: per axis, the direction byte the
  // test wrote (1: the counter counts with the shaft).
  TruthJudge(int32_t resolution, bool alphaCounterWithShaft, bool deltaCounterWithShaft);

  // The test's own calibration: at `truth` (taken at rest, while tracking), the tube pointed at
  // `ra`, `dec`, over the pole or not, and the hour angle of `ra` was `hourAngle`.
  void Calibrate(const SimTruth& truth, double ra, double dec, double hourAngle,
                 bool tubeOverThePole);

  // Where the tube points at `truth`: right ascension from the hour angle the counters give and
  // the sky's turn since the calibration (the sidereal rate, 2π per 86164.0905 s).
  SkyPoint Pointing(const SimTruth& truth) const;

 private:
  double AxisTurned(int axis, const SimTruth& truth) const;

  int32_t resolution_;
  int sense_[2];
  SimTruth calibration_;
  double ra0_ = 0, hourAngle0_ = 0;
  double thetaAlpha0_ = 0, thetaDelta0_ = 0;
};

}  // namespace zelt::test
