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
#include <optional>
#include <stdexcept>

#include "common/numbers.h"
#include "host/driver_state.h"
#include "pointing/slew_execution.h"
#include "position/sidereal.h"
#include "support/sim_driver.h"
#include "support/sim_truth.h"

namespace {

using zelt::test::SimDriver;

constexpr double kLongitude = 0.1;
constexpr double kLatitude = 0.8;
constexpr double kPrecisionArcsec = 120;
constexpr uint32_t kBoundMs = 120000;

double RaAt(zelt::DriverState& state, double hourAngle) {
  double ra = zelt::position::SiderealAngleNow(state.clock, kLongitude) - hourAngle;
  zelt::position::NormalizeAngle(ra);
  return ra;
}

// The simulator's snapshot once both axes rest.
zelt::test::SimTruth TruthAtRest(SimDriver& sim, zelt::DriverState& state) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::optional<zelt::test::SimTruth> truth = sim.Truth();
    if (truth && truth->AtRest()) return *truth;
    state.connection.UpdatePosition();  // one more order, one more snapshot
  }
  throw std::runtime_error("the simulator's axes do not come to rest");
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
    options.truth = true;
    SimDriver sim(options);
    zelt::DriverState& state = sim.state();
    zelt::SettingsRecords& s = state.settings;
    s.Monture_Allemande = false;  // a fork: no flip, the targets stay on one side
    s.Latitude = kLatitude;
    s.Longitude = kLongitude;
    const double ra0 = RaAt(state, -0.3);
    state.connection.Calibrate(ra0, 0.5);
    zelt::test::TruthJudge judge(SimDriver::kResolution, false, false);  // direction bytes 0
    judge.Calibrate(TruthAtRest(sim, state), ra0, 0.5, -0.3, false);
    // Moves of 3 to 25 degrees on one axis or both, east and west, up and down.
    const Target targets[] = {{-0.25, 0.55}, {-0.10, 0.45}, {0.20, 0.70},
                              {0.05, 0.30},  {-0.30, 0.30}, {0.15, 0.60}};
    std::printf(
        "GoTo error: angle between the target and where the tube truly points after the slew "
        "(and the position the driver reports), fork mount, simulator's pointing rate %.0f "
        "microsteps/s, paced line\n",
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
      const zelt::test::SkyPoint target{targetRa, t.dec};
      const double error =
          zelt::test::ArcsecBetween(judge.Pointing(TruthAtRest(sim, state)), target);
      const double reported = zelt::test::ArcsecBetween({at.Alpha, at.Delta}, target);
      worst = std::max(worst, error);
      std::printf(
          "  to hour angle %+.2f rad, dec %.2f rad: %.1f s, error %.2f arcsec (reported %.2f)\n",
          t.hourAngle, t.dec, seconds, error, reported);
      std::fflush(stdout);
    }
    std::printf("worst true GoTo error %.2f arcsec (ratio to the 120 arcsec slew precision %.4f)\n",
                worst, worst / kPrecisionArcsec);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "goto_error: %s\n", e.what());
    return 1;
  }
  return 0;
}
