// The simulated mount seen through the driver's own position and slew arithmetic, written out
// again here on purpose: the counters must keep a tracked star still and must bring a relative
// move computed from hour angles onto its target, for both settings of each axis's direction
// byte (memory 21).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "link/orders.h"
#include "sim/parameter_memory.h"
#include "support/sim_wire.h"

namespace zelt::sim {
namespace {

using test::SimWire;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kSkyRadiansPerDay = 6.300387429598741;
constexpr double kResolution = 4608000;  // the default memory, both axes
constexpr double kArcsecond = kPi / 180 / 3600;

double Frac(double x) {
  return x - std::trunc(x);
}

double Wrap(double angle) {  // into [0, 2 pi)
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

double Signed(double angle) {  // into (-pi, pi]
  angle = Wrap(angle);
  return angle > kPi ? angle - kTwoPi : angle;
}

int32_t ReadCounter(SimWire& wire, int axis, int64_t nowUs) {
  uint32_t value = 0;
  for (uint8_t n = 0; n < 4; ++n) {
    const Bytes reply = wire.Raw(axis, link::CounterByteQuery + n, nowUs);
    EXPECT_EQ(reply.size(), 1u);
    if (!reply.empty()) value |= uint32_t{reply[0]} << (8 * n);
  }
  return static_cast<int32_t>(value);
}

void SetDirection(SimWire& wire, int axis, bool inverse) {
  ASSERT_EQ(wire.Framed(axis, {link::MemoryByteWrite, 21, uint8_t(inverse ? 1 : 0)}, 0),
            Bytes{link::kAcknowledge});
}

int64_t WaitIdle(SimWire& wire, int64_t fromUs) {
  int64_t t = fromUs;
  while (wire.Raw(0, link::StatusQuery, t) != Bytes{1} ||
         wire.Raw(1, link::StatusQuery, t) != Bytes{1})
    t += 20 * kMs;
  return t;
}

struct Sky {
  double ra = 0;
  double dec = 0;
  bool west = false;  // tube west of the pier (German mount)
};

// The driver's calibration and periodic conversion of the two counters into sky coordinates.
class PositionFormula {
 public:
  PositionFormula(bool dirAlpha, bool dirDelta) : dirAlpha_(dirAlpha), dirDelta_(dirDelta) {}

  void Calibrate(int32_t rawA, int32_t rawD, double ra, double dec, int64_t nowUs) {
    alphaCodeurInit_ = Frac(rawA / kResolution) * kTwoPi;
    deltaCodeurInit_ = Frac(rawD / kResolution) * kTwoPi;
    alphaInit_ = ra;
    deltaInit_ = dec < 0 ? dec + kTwoPi : dec;
    calibrationUs_ = nowUs;
  }

  Sky Report(int32_t rawA, int32_t rawD, int64_t nowUs) const {
    const double turned = (nowUs - calibrationUs_) / 86400e6 * kSkyRadiansPerDay;
    const double alphaTemp = Frac(rawA / kResolution) * kTwoPi;
    double alpha =
        dirAlpha_ ? Frac((alphaInit_ - alphaTemp + alphaCodeurInit_ + turned) / kTwoPi) * kTwoPi
                  : Frac((alphaInit_ + alphaTemp - alphaCodeurInit_ + turned) / kTwoPi) * kTwoPi;
    const double deltaTemp = Frac(rawD / kResolution) * kTwoPi;
    double delta = dirDelta_ ? deltaTemp + deltaInit_ - deltaCodeurInit_
                             : deltaInit_ - deltaTemp + deltaCodeurInit_;
    const double g = Wrap(Frac(delta / kTwoPi) * kTwoPi);
    Sky sky;
    if (g > kPi / 2 && g <= 3 * kPi / 2) {
      sky.dec = kPi - g;
      alpha += kPi;
      sky.west = true;
    } else {
      sky.dec = g >= 3 * kPi / 2 ? g - kTwoPi : g;
    }
    sky.ra = Wrap(alpha);
    return sky;
  }

 private:
  bool dirAlpha_, dirDelta_;
  double alphaInit_ = 0, deltaInit_ = 0, alphaCodeurInit_ = 0, deltaCodeurInit_ = 0;
  int64_t calibrationUs_ = 0;
};

// Local sidereal angle of the test site, starting at 2 radians at time 0.
double SiderealAngle(int64_t nowUs) {
  return Wrap(2.0 + nowUs / 86400e6 * kSkyRadiansPerDay);
}

// The German planner's motor angles of a northern site: hour angle + pi/2 and pi/2 - dec with
// the tube west, hour angle - pi/2 and dec - pi/2 with it east.
struct MotorAngles {
  double alpha, delta;
};
MotorAngles Motors(const Sky& sky, int64_t nowUs) {
  const double h = Signed(SiderealAngle(nowUs) - sky.ra);
  if (sky.west) return {Signed(h + kPi / 2), kPi / 2 - sky.dec};
  return {Signed(h - kPi / 2), sky.dec - kPi / 2};
}

int32_t Steps(double angle) {
  return static_cast<int32_t>(std::nearbyint(kResolution * angle / kTwoPi));
}

void SendMove(SimWire& wire, int axis, int32_t steps, int64_t nowUs) {
  if (steps == 0) return;
  const auto count = link::EncodeStepCount(steps);
  ASSERT_EQ(wire.Framed(axis, {link::MoveSteps, count[0], count[1], count[2], count[3]}, nowUs),
            Bytes{link::kAcknowledge});
}

TEST(SimSky, SiderealTrackingKeepsTheRightAscensionStill) {
  for (const bool inverse : {false, true}) {
    SCOPED_TRACE(inverse ? "direction byte 1" : "direction byte 0");
    SimWire wire;
    SetDirection(wire, 0, inverse);
    PositionFormula formula(inverse, false);
    const int64_t start = kSecond;
    formula.Calibrate(ReadCounter(wire, 0, start), ReadCounter(wire, 1, start), 1.0, 0.3, start);
    for (int64_t t = start; t <= start + 600 * kSecond; t += 30 * kSecond) {
      const Sky sky = formula.Report(ReadCounter(wire, 0, t), ReadCounter(wire, 1, t), t);
      ASSERT_NEAR(sky.ra, 1.0, kArcsecond) << "after " << (t - start) / kSecond << " s";
      ASSERT_NEAR(sky.dec, 0.3, 1e-12);
    }
  }
}

// Slews planned from the reported position at one moment, sent as relative moves (Delta
// first), must end on the target while the sky keeps turning during the move.
TEST(SimSky, RelativeMovesFromTheSlewArithmeticLandOnTheTarget) {
  const struct Target {
    const char* what;
    Sky sky;
  } targets[] = {
      {"short hop, same side", {1.1, 0.35, false}},
      {"far in right ascension, same side", {2.9, -0.4, false}},
      {"across the pole to the other side", {4.0, 1.2, true}},
      {"south on the other side", {5.5, -1.1, true}},
  };
  for (const bool dirAlpha : {false, true}) {
    for (const bool dirDelta : {false, true}) {
      for (const Target& target : targets) {
        SCOPED_TRACE(testing::Message()
                     << "direction bytes " << dirAlpha << "/" << dirDelta << ", " << target.what);
        SimWire wire;
        SetDirection(wire, 0, dirAlpha);
        SetDirection(wire, 1, dirDelta);
        PositionFormula formula(dirAlpha, dirDelta);
        const int64_t t0 = kSecond;
        formula.Calibrate(ReadCounter(wire, 0, t0), ReadCounter(wire, 1, t0), 1.0, 0.3, t0);

        const int64_t t1 = t0 + 7 * kSecond;
        const Sky here = formula.Report(ReadCounter(wire, 0, t1), ReadCounter(wire, 1, t1), t1);
        const MotorAngles from = Motors(here, t1), to = Motors(target.sky, t1);
        SendMove(wire, 1, Steps(to.delta - from.delta), t1);
        SendMove(wire, 0, Steps(to.alpha - from.alpha), t1);
        EXPECT_EQ(wire.Raw(0, link::StatusQuery, t1 + 50 * kMs), Bytes{0}) << "busy while moving";

        const int64_t end = WaitIdle(wire, t1);
        const Sky there = formula.Report(ReadCounter(wire, 0, end), ReadCounter(wire, 1, end), end);
        EXPECT_NEAR(Signed(there.ra - target.sky.ra), 0.0, 2 * kArcsecond);
        EXPECT_NEAR(there.dec, target.sky.dec, 2 * kArcsecond);
        EXPECT_EQ(there.west, target.sky.west);
        const Sky later =
            formula.Report(ReadCounter(wire, 0, end + 60 * kSecond),
                           ReadCounter(wire, 1, end + 60 * kSecond), end + 60 * kSecond);
        EXPECT_NEAR(Signed(later.ra - target.sky.ra), 0.0, 2 * kArcsecond) << "tracks after";
      }
    }
  }
}

}  // namespace
}  // namespace zelt::sim
