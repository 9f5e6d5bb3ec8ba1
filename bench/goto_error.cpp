// How close a GoTo lands: from a known calibration, GoTos of a few degrees to some tens of
// degrees go through the slew code against the simulator on a pty paced at 19200 baud, at the
// simulator's own pointing rate; after each slew the position is read back and compared with
// the target. Prints each GoTo's error and the worst, in arc seconds, and the worst as a
// fraction of the slew precision reported to the host (two arc minutes).
//   bench_goto_error
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "common/numbers.h"
#include "host/driver_state.h"
#include "pointing/slew_execution.h"
#include "position/sidereal.h"
#include "support/sim_driver.h"

namespace {

using zelt::test::SimDriver;

constexpr double kLongitude = 0.1;
constexpr double kLatitude = 0.8;
constexpr double kArcsecPerRadian = 180 * 3600 / zelt::kPi;
constexpr double kPrecisionArcsec = 120;
constexpr uint32_t kBoundMs = 120000;

double RaAt(zelt::DriverState& state, double hourAngle) {
  double ra = zelt::position::SiderealAngleNow(state.clock, kLongitude) - hourAngle;
  zelt::position::NormalizeAngle(ra);
  return ra;
}

// The angle between two sky positions.
double ArcsecBetween(double ra0, double dec0, double ra1, double dec1) {
  const double c =
      std::cos(ra0 - ra1) * std::cos(dec0) * std::cos(dec1) + std::sin(dec0) * std::sin(dec1);
  return std::acos(std::clamp(c, -1.0, 1.0)) * kArcsecPerRadian;
}

struct Target {
  double hourAngle, dec;  // radians
};

}  // namespace

int main() {
  try {
    SimDriver::Options options;
    options.logEnabled = false;
    options.simArguments = {"--pace"};
    SimDriver sim(options);
    zelt::DriverState& state = sim.state();
    zelt::SettingsRecords& s = state.settings;
    s.Monture_Allemande = false;  // a fork: no flip, the targets stay on one side
    s.Latitude = kLatitude;
    s.Longitude = kLongitude;
    state.connection.Calibrate(RaAt(state, -0.3), 0.5);
    // Moves of 3 to 25 degrees on one axis or both, east and west, up and down.
    const Target targets[] = {{-0.25, 0.55}, {-0.10, 0.45}, {0.20, 0.70},
                              {0.05, 0.30},  {-0.30, 0.30}, {0.15, 0.60}};
    std::printf(
        "GoTo error: angle between the target and the position read after the slew, fork "
        "mount, simulator's pointing rate %.0f microsteps/s, paced line\n",
        SimDriver::kFastPointingRate);
    double worst = 0;
    for (const Target& t : targets) {
      double ra = RaAt(state, t.hourAngle);
      const double targetRa = ra;
      const auto start = std::chrono::steady_clock::now();
      if (state.slewing->Start(ra, t.dec, kLatitude, kLongitude) !=
          zelt::pointing::SlewStart::Started)
        throw std::runtime_error("the slew did not start");
      int rounds = 0;
      // The host's poll: the position once a second while the slew runs.
      if (state.waiter.WaitWhile("bench goto",
                                 [&] {
                                   if (++rounds % 50 == 0) state.connection.UpdatePosition();
                                   return state.slewing->Slewing();
                                 },
                                 {kBoundMs, {}}) != zelt::timing::WaitEnd::Done)
        throw std::runtime_error("the slew did not end");
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!state.connection.UpdatePosition()) throw std::runtime_error("no position");
      const zelt::position::PositionRecord at = state.position.Position();
      const double error = ArcsecBetween(at.Alpha, at.Delta, targetRa, t.dec);
      worst = std::max(worst, error);
      std::printf("  to hour angle %+.2f rad, dec %.2f rad: %.1f s, error %.2f arcsec\n",
                  t.hourAngle, t.dec, seconds, error);
      std::fflush(stdout);
    }
    std::printf("worst GoTo error %.2f arcsec (ratio to the 120 arcsec slew precision %.4f)\n",
                worst, worst / kPrecisionArcsec);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "goto_error: %s\n", e.what());
    return 1;
  }
  return 0;
}
