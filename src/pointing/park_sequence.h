// Park in three slews paced by the one-second park timer: to the park position, slightly beyond
// it in the direction the backlash take-up approaches from, and back to it, so that the final
// approach takes up the gears' play as ordinary slews do. Radians. Host thread.
#pragma once

#include <string>

namespace zelt::pointing {

// Offset of the second slew in right ascension and declination, radians.
inline constexpr double kParkOffset = 0.002;

struct ParkTarget {
  double ra = 0;
  double dec = 0;
};

// Right ascension of the park hour angle at that local sidereal angle (SiderealAngle of the site
// longitude now), not brought into [0, 2 pi).
double ParkRightAscension(double siderealAngle, double hourAngle);

// The second slew: beyond the park position by kParkOffset (right ascension up, declination in
// the direction of the last Delta overshoot, clamped to +-pi/2) when the backlash compensation
// was on before the park, else the park position; right ascension in [0, 2 pi).
ParkTarget SecondParkTarget(double siderealAngle, double hourAngle, double declination,
                            bool backlashWasActive, bool lastDeltaOvershootPositive);

// The third slew, and the position unpark re-references to: the park position exactly, right
// ascension in [0, 2 pi).
ParkTarget ThirdParkTarget(double siderealAngle, double hourAngle, double declination);

// What the sequence asks of the driver. Each call may raise; the sequence then stays where it
// was (the driver ends the park with the error). Slew and StopAll wait with the host's messages
// pumped: a stop inside them cancels the sequence, which then goes no further.
class ParkActions {
 public:
  virtual ~ParkActions() = default;
  virtual void Log(const std::string& line) = 0;  // place kParkTickPlace or kParkStartPlace
  // InitTelescopeSeekerDevice_DLL to (ra, dec) with the site coordinates; its result.
  virtual bool Slew(const ParkTarget& target) = 0;
  virtual void StopAll() = 0;     // HaltTracking: tracking stops
  virtual void MarkParked() = 0;  // Parked := true; Backlash_Activated := the saved flag
};

inline constexpr const char* kParkStartPlace = "ParkTel_at";
inline constexpr const char* kParkTickPlace = "TTimerPark.TimerEvent";

// What the park timer needs to know at each tick.
struct ParkTick {
  bool axesIdle = false;           // neither AxisBusy (0) nor AxisBusy (1)
  double siderealAngle = 0;        // SiderealAngle (site longitude, universal time now)
  bool backlashWasActive = false;  // the saved Backlash_Activated
  bool lastDeltaOvershootPositive = false;
};

// The sequence: Start (ParkTel_DLL) sends the first slew; each tick with both axes idle sends
// the next one, the third after stopping tracking (so that it ends on the park hour angle); the
// tick after the third slew, axes idle, marks the mount parked. Parking() is true from Start until
// then. The caller saves Backlash_Activated and turns it off before Start, writes Park_AH and
// Park_Dec after it, and keeps the timer enabled while Parking(). A stop cancels it.
class ParkSequence {
 public:
  enum class Phase { Idle, SecondSlewDue, ThirdSlewDue, EndDue };

  // Logs "Park: 1st slew <hour angle> <declination>", slews to the park position, logs
  // "Park: end order 1st slew" and returns the slew's result. A slew that raises leaves the
  // sequence idle (no park under way) and the error goes on to the caller.
  bool Start(double hourAngle, double declination, double siderealAngle, ParkActions& actions);

  // One tick of the park timer; nothing while an axis is busy.
  void Tick(const ParkTick& tick, ParkActions& actions);

  bool Parking() const { return phase_ != Phase::Idle; }
  Phase CurrentPhase() const { return phase_; }
  // Connection start, a stop, an unpark, a failed step: no park under way, nothing more sent.
  void Reset() { phase_ = Phase::Idle; }

 private:
  Phase phase_ = Phase::Idle;
  double hourAngle_ = 0;    // AngleHour
  double declination_ = 0;  // Delta
};

}  // namespace zelt::pointing
