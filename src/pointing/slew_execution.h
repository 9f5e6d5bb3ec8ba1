// A GoTo from the host's target to the motors: refresh the position, plan the slew (German or
// fork), turn the moves into steps, let the backlash rule enlarge them, start the axes (both at
// once, or the first now and the second from the one-second delay timer), and report the end.
// Radians. Host thread only (the export, the delay timer's tick and the flip questions).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "config/settings_records.h"
#include "motion/backlash_plan.h"
#include "motion/order_ticket.h"
#include "pointing/flip_questions.h"
#include "pointing/fork_rules.h"
#include "pointing/mount_angles.h"
#include "pointing/slew_sequence.h"

namespace zelt {
class Log;
}
namespace zelt::platform {
class Clock;
class Ui;
}  // namespace zelt::platform
namespace zelt::position {
class PositionTracker;
}
namespace zelt::timing {
class ConnectionTimer;
}

namespace zelt::pointing {

inline constexpr const char* kDelayTimerPlace = "TTimerRetardateur.TimerEvent";

// The motors as a slew drives them (motion::AxisControl in the driver). Axis 0 Alpha, 1 Delta.
// Moves carry the ticket of the slew's decision: a stop since then drops them.
class SlewAxes {
 public:
  virtual ~SlewAxes() = default;
  virtual motion::OrderTicket Decide() = 0;
  virtual bool Revoked(const motion::OrderTicket& ticket) = 0;  // a stop has begun since
  virtual void Revoke() = 0;      // counts a stop: drops what was decided, ends timers and park
  virtual void StopMoving() = 0;  // StopOrder to the moving axes, then waits until both rest
  // MoveAxis; false when a stop dropped it.
  virtual bool MoveAxis(int axis, int32_t steps, const motion::OrderTicket& ticket) = 0;
  // MoveAxes: Delta first.
  virtual void Move(int32_t alphaSteps, int32_t deltaSteps, const motion::OrderTicket& ticket) = 0;
  virtual bool AxisBusy(int axis) = 0;    // the controller's status or a backlash take-up pending
  virtual bool AxisMoving(int axis) = 0;  // the controller's own status only
  virtual void StopOrder(int axis) = 0;   // StopOrder, not waited for
  virtual void StopAll() = 0;             // HaltTracking: tracking off
  virtual void StartTracking() = 0;       // StartTracking to Alpha
};

// The backlash compensation as a slew uses it.
class SlewBacklash {
 public:
  virtual ~SlewBacklash() = default;
  // Clears the take-up flags and applies the rule to the slew's steps; the steps to send.
  virtual SlewSteps Apply(SlewSteps steps, const motion::BacklashSlewContext& slew) = 0;
  // Arms the take-up timer when Apply overshot an axis; true when it did. The take-up belongs to
  // the slew decided under `ticket`.
  virtual bool StartTakeUp(const motion::OrderTicket& ticket) = 0;
  // The error that gave up the last take-up, once.
  virtual std::optional<std::string> TakeFailure() = 0;
  // The slew is aborted: no take-up.
  virtual void Drop() = 0;
  // The last Delta overshoot was added in the positive direction (the park reads it).
  virtual bool LastDeltaOvershootPositive() const = 0;
};

// A one-second timer switched on and off (a timing::ConnectionTimer in the driver).
class SecondTimer {
 public:
  virtual ~SecondTimer() = default;
  virtual void Start() = 0;  // interval 1000 ms, enabled
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// A ConnectionTimer as a SecondTimer; nothing happens while the connection has not created it.
class ConnectionSecondTimer final : public SecondTimer {
 public:
  explicit ConnectionSecondTimer(timing::ConnectionTimer& timer) : timer_(timer) {}
  void Start() override;
  void Stop() override;
  bool Running() const override;

 private:
  timing::ConnectionTimer& timer_;
};

// What a slew works with. Everything outlives the SlewExecution.
struct SlewParts {
  SettingsRecords& settings;  // the German plan writes the caller's longitude into Longitude
  position::PositionTracker& position;
  const platform::Clock& clock;
  Log& log;
  SlewAxes& axes;
  SlewBacklash& backlash;
  SecondTimer& delayTimer;  // TTimerRetardateur
  // One periodic position update; false when it failed.
  std::function<bool()> refreshPosition;
  // Asks a flip question (pointing/flip_dialog.h in the driver).
  std::function<FlipAnswer(FlipColour)> askFlip;
  // Stores the pier side a German slew leaves (registry value TelescopeZenithOuest).
  std::function<void(bool tubeWest)> storeSide;
  // A park sequence is under way: a flip request keeps the axes where they are.
  std::function<bool()> parking;
};

enum class SlewStart {
  Started,        // orders sent (or none needed)
  Stopped,        // a stop came while the orders went out: the rest of them were dropped
  Declined,       // the user gave up a flip: nothing sent, nothing changed
  RefreshFailed,  // the position update failed: nothing sent
};

class SlewExecution {
 public:
  explicit SlewExecution(const SlewParts& parts) : p_(parts) {}
  SlewExecution(const SlewExecution&) = delete;
  SlewExecution& operator=(const SlewExecution&) = delete;

  // InitTelescopeSeekerDevice_DLL's body (the caller writes TraceBegin/TraceEnd and the
  // precision). `ra` may be written: one turn up on a fork mount when the short way crosses 0.
  // An axis still moving (an earlier slew, a manual move) is stopped and waited for first, so
  // that the plan starts from where the mount rests; an earlier slew's second axis and take-up
  // are dropped. A stop meanwhile ends the slew: what was not sent is dropped (Stopped).
  // Raises what the orders raise; orders already sent stay sent.
  SlewStart Start(double& ra, double dec, double latitude, double longitude);

  // CalculePositionMonture: one position update, then the current planner values (logged).
  CurrentPointing CurrentMountPosition();

  // The delay timer's tick: starts the second axis once its trigger fires. An error ends the
  // slew (no second axis) and is kept for Slewing to raise, logged at kDelayTimerPlace.
  void DelayTick();

  // END_TelescopeSeekerDevice_DLL's test: an axis busy, or a second axis still to start. Raises,
  // once, the error that ended the slew's second axis or its take-up.
  bool Slewing();
  // The same test without the error: the park's wait for its slews.
  bool Busy();
  // The error that ended the last slew's timer-driven part, once.
  std::optional<std::string> TakeFailure();

  // StopSlewing_TelescopeSeekerDevice_DLL: counts a stop (the take-up, the second axis and a
  // park are dropped), then StopOrder to Alpha and to Delta.
  void Abort();
  // A stop made on the host's thread: the second axis is not started.
  void DropDelayed();

  // German slews choose the side by the hour angle alone (GermanSlewInput::sideByHourAngle).
  void SetSideByHourAngle(bool on) { sideByHourAngle_ = on; }

  const std::optional<DelayedStart>& Pending() const { return pending_; }
  const std::optional<LastSlew>& Last() const { return last_; }

 private:
  struct Plan {
    double alphaMove = 0;
    double deltaMove = 0;
    double deltaAngle = 0;  // D1
    double startDec = 0;    // delta0
    SlewOrder order;
  };
  std::optional<Plan> PlanGerman(double ra, double dec, double hourAngle, double longitude);
  Plan PlanFork(double& ra, double dec, double hourAngle, double alpha0, double delta0);

  SlewParts p_;
  std::optional<DelayedStart> pending_;  // the second axis the delay timer starts
  motion::OrderTicket pendingTicket_;    // the decision it belongs to
  std::optional<std::string> failure_;
  std::optional<LastSlew> last_;
  bool sideByHourAngle_ = false;
};

}  // namespace zelt::pointing
