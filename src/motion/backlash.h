// Backlash compensation on the connection: the slew's overshoot rule and the one-second window
// timer TTimerBacklash that sends the take-up move once both axes have stopped and the pause is
// over (motion/backlash_plan.h holds the rule and the timer's states).
//
// The slew calls Apply when it has its step counts, sends them, then calls Start. While the
// timer runs, AxisControl::AxisBusy reports both axes busy. Stops drop the pending take-up: a
// stop on the host's thread calls Cancel; a stop on a pulse timer's worker may not touch the
// window timer and calls RequestCancel instead, which the next tick honours before it sends
// anything.
//
// Threads: everything on the host's thread except RequestCancel (any thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "config/settings_records.h"
#include "motion/backlash_plan.h"
#include "motion/order_ticket.h"

namespace zelt {
class Log;
}
namespace zelt::timing {
class ConnectionTimer;
}

namespace zelt::motion {

class AxisControl;

class Backlash {
 public:
  // `settings` are read at each Apply and tick; `timer` is the connection's TTimerBacklash,
  // whose handler is Tick.
  Backlash(AxisControl& axes, Log& log, timing::ConnectionTimer& timer,
           const BacklashSettings& settings);
  Backlash(const Backlash&) = delete;
  Backlash& operator=(const Backlash&) = delete;

  // ApplyBacklash for a slew about to be sent: clears the earlier slew's overshoot flags, then
  // returns the counts to send with this slew's overshoot, remembered for Start.
  BacklashResult Apply(int32_t alphaSteps, int32_t deltaSteps, const BacklashSlewContext& slew);
  // The slew's orders are out: when Apply overshot an axis the timer starts waiting for both
  // axes to stop (Flag 0, "Backslash enabled" logged). A cancel asked for earlier is void. The
  // return move belongs to the slew decided under `ticket`: a stop since then drops it.
  void Start(const OrderTicket& ticket);
  // Drops the pending take-up and disables the timer.
  void Cancel();
  // Any thread: the next tick drops the pending take-up instead of running.
  void RequestCancel() { cancelRequested_.store(true); }
  // The timer's tick. Errors of the port are logged at "TTimerBacklash.TimerEvent" and leave
  // the timer enabled for the next tick, kTakeUpAttempts failing ticks in a row at most; then
  // the take-up is given up and its error kept for TakeFailure.
  void Tick();
  // The error that ended the last take-up, once (the slew's end test raises it).
  std::optional<std::string> TakeFailure();

  // The last Delta overshoot was added in the positive direction (the park reads it).
  bool LastDeltaPositive() const { return model_.TakeUp().deltaPositive; }
  const BacklashTimerModel& Model() const { return model_; }

 private:
  void SyncTimer();

  AxisControl& axes_;
  Log& log_;
  timing::ConnectionTimer& timer_;
  const BacklashSettings& settings_;
  BacklashTimerModel model_;
  BacklashTakeUp applied_;  // this slew's take-up, from Apply to Start
  OrderTicket ticket_;      // the slew's decision the return move belongs to
  std::optional<std::string> failure_;
  std::atomic<bool> cancelRequested_{false};
};

}  // namespace zelt::motion
