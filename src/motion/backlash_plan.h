// Backlash compensation as pure plans: the overshoot a slew adds to its step counts, the return
// move that takes the play up afterwards, and the one-second timer's states (waiting for both
// axes to stop, the pause in whole seconds, the return move) independent of any real timer.
// Step counts are signed 32-bit microsteps; angles are radians. Host thread (the timer is a
// window timer of that thread).
#pragma once

#include <cstdint>
#include <string_view>

#include "config/settings_records.h"

namespace zelt::motion {

// The Delta rules of Backlash_Delta_Mode.
enum BacklashDeltaMode : int32_t {
  kNoDeltaBacklash = 0,  // only Alpha is compensated
  kBacklashNorth = 1,    // overshoot on moves towards the north (positive)
  kBacklashSouth = 2,    // overshoot on moves towards the south (negative)
  kBacklashZenith = 3,   // overshoot on moves towards the zenith
  kBacklashHorizon = 4,  // overshoot on moves towards the horizon
};

// Round(resolution x Backlash / 60 / 360) for each axis (half to even; range error when it does
// not fit 32 bits). Backlash in arc minutes, resolutions in microsteps per turn.
struct BacklashSteps {
  int32_t alpha = 0;
  int32_t delta = 0;
};
BacklashSteps BacklashStepCounts(int32_t resolAD, int32_t resolDEC, double backlashArcmin);

// Which axes a slew overshot, kept until the return move. `deltaPositive` (the last Delta
// overshoot was added in the positive direction) outlives slews without a Delta overshoot; the
// park reads it.
struct BacklashTakeUp {
  bool alpha = false;
  bool delta = false;
  bool deltaPositive = false;
};

// What the slew knows when it applies the rule (radians).
struct BacklashSlewContext {
  double startDeclination = 0;   // delta0, read at the start of the slew
  double targetHourAngle = 0;    // H1
  double targetDeclination = 0;  // delta1
  double targetAxisAngle = 0;    // D1, the target Delta-axis angle (delta1 - pi/2 on a fork mount)
  double latitude = 0;
};

struct BacklashResult {
  int32_t alphaSteps = 0;  // to send now
  int32_t deltaSteps = 0;
  BacklashTakeUp takeUp;  // for the timer's return move
};

// ApplyBacklash: `previous` is the take-up of the earlier slew (only its deltaPositive is kept;
// the slew clears alpha and delta). Nothing changes while Backlash_Activated is false.
//   Alpha: a negative count gets - stepsAlpha more, alpha := true.
//   Delta by Backlash_Delta_Mode, adding or subtracting stepsDelta:
//     1: add to a positive count while delta0 < (90 - Backlash / 60) degrees;
//     2: subtract from a negative count while delta0 > (Backlash / 60 - 90) degrees;
//     3, 4: z := (cos H1 tan delta1 > tan latitude) XOR (D1 < 0); mode 3 adds to a positive count
//        when z and subtracts from a negative one when not z; mode 4 the other way round;
//     0 and any other value: nothing.
// A count pushed outside 32 bits raises the range error.
BacklashResult ApplyBacklash(const BacklashSettings& settings, int32_t alphaSteps,
                             int32_t deltaSteps, const BacklashSlewContext& slew,
                             const BacklashTakeUp& previous);

// The take-up move: Alpha + stepsAlpha when it was overshot, Delta minus stepsDelta after a
// positive overshoot and plus after a negative one; 0 for an axis without overshoot.
struct ReturnMove {
  int32_t alphaSteps = 0;
  int32_t deltaSteps = 0;
};
ReturnMove BacklashReturnMove(const BacklashSettings& settings, const BacklashTakeUp& takeUp);

// What a tick needs from the driver.
class BacklashTickPort {
 public:
  virtual ~BacklashTickPort() = default;
  // The controller's own motion status (AxisMoving, not AxisBusy); may raise.
  virtual bool AxisMoving(int axis) = 0;
  // The take-up of one axis (MoveAxis: once the axis is idle); may raise. False when a
  // stop dropped it.
  virtual bool SendTakeUp(int axis, int32_t steps) = 0;
  // LogLine at kBacklashTimerPlace.
  virtual void LogLine(std::string_view text) = 0;
};

inline constexpr std::string_view kBacklashTimerPlace = "TTimerBacklash.TimerEvent";
// Ticks in a row that may fail before the take-up is given up (a lost reply is retried, a
// controller gone is not polled for ever).
inline constexpr int kTakeUpAttempts = 3;

// TTimerBacklash's states, one Tick per second while enabled. The caller keeps the window timer
// enabled exactly while Enabled() is true, writes TraceEnter / TraceExit around each Tick, and
// has AxisBusy report both axes busy while Enabled().
class BacklashTimerModel {
 public:
  // The slew's start, with the take-up ApplyBacklash returned: kept for the return move (a timer
  // still running from an earlier slew then sends only what this slew overshot). When an axis was
  // overshot: Flag := 0, enabled, and the line to log, "Backslash enabled", is returned; else "".
  std::string_view Start(const BacklashTakeUp& takeUp);
  // StopAxes and the slew abort: the pending return move is dropped and its take-up
  // forgotten (a later Tick, or a Start without overshoot, sends no steps of it).
  void Disable() {
    enabled_ = false;
    ClearTakeUp();
  }
  // A new slew begins: the earlier slew's overshoot flags are cleared (deltaPositive is kept),
  // so a return move still pending sends nothing unless the new slew overshoots again.
  void ClearTakeUp() { takeUp_.alpha = takeUp_.delta = false; }

  bool Enabled() const { return enabled_; }
  int32_t Flag() const { return flag_; }  // 0: waiting for the axes; n > 0: pause seconds left
  const BacklashTakeUp& TakeUp() const { return takeUp_; }

  // One tick with `settings` (steps and Backlash_Pause) at the time of the tick:
  //   Flag > 0: Flag - 1; at 0 the return move is sent, "Backslash moving pending (1)" logged and
  //             the timer disabled.
  //   Flag = 0: "Waiting for backslash"; while either axis moves (Alpha asked first), nothing
  //             more. Otherwise Flag := Backlash_Pause / 1000 (whole seconds; a negative pause
  //             counts as 0), "Trig pause before backslash", and with no pause the return move
  //             at once, "Backslash moving pending (2)", disabled.
  // The return move sends Delta, then Alpha, and forgets each axis once its move is out, so a
  // tick that tries again sends only what is still due. A move a stop dropped ends the take-up.
  // An error of the port is raised again; it leaves the timer enabled for the next tick, up to
  // kTakeUpAttempts failing ticks in a row, after which the take-up is given up (disabled).
  void Tick(const BacklashSettings& settings, BacklashTickPort& port);

 private:
  void Step(const BacklashSettings& settings, BacklashTickPort& port);
  void SendAndDisable(const BacklashSettings& settings, BacklashTickPort& port,
                      std::string_view line);

  bool enabled_ = false;
  int failures_ = 0;  // failing ticks in a row
  int32_t flag_ = 0;
  BacklashTakeUp takeUp_;
};

}  // namespace zelt::motion
