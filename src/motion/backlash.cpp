/*
 * Drives the backlash take-up on the connection's window timer. Apply computes a slew's overshoot
 * and remembers it. Start hands it to the timer model and syncs the timer. Each Tick advances the
 * model through a port that reads axis status and sends the take-up through AxisControl under the
 * slew's ticket. A cancel asked from another thread only sets a flag, which the next tick acts on;
 * SyncTimer keeps the real timer enabled exactly while the model is.
 */
#include "motion/backlash.h"

#include <string>

#include "diag/log.h"
#include "motion/axis_control.h"
#include "timing/connection_timer.h"

namespace zelt::motion {
namespace {

class AxesTickPort final : public BacklashTickPort {
 public:
  AxesTickPort(AxisControl& axes, Log& log, const OrderTicket& ticket)
      : axes_(axes), log_(log), ticket_(ticket) {}
  bool AxisMoving(int axis) override { return axes_.AxisMoving(axis); }
  bool SendTakeUp(int axis, int32_t steps) override { return axes_.MoveAxis(axis, steps, ticket_); }
  void LogLine(std::string_view text) override { log_.LogLine(kBacklashTimerPlace, text); }

 private:
  AxisControl& axes_;
  Log& log_;
  OrderTicket ticket_;
};

}  // namespace

Backlash::Backlash(AxisControl& axes, Log& log, timing::ConnectionTimer& timer,
                   const BacklashSettings& settings)
    : axes_(axes), log_(log), timer_(timer), settings_(settings) {}

BacklashResult Backlash::Apply(int32_t alphaSteps, int32_t deltaSteps,
                               const BacklashSlewContext& slew) {
  // Only the alpha and delta flags are cleared, so the earlier slew's deltaPositive reaches
  // ApplyBacklash through TakeUp().
  model_.ClearTakeUp();
  const BacklashResult result =
      ApplyBacklash(settings_, alphaSteps, deltaSteps, slew, model_.TakeUp());
  applied_ = result.takeUp;
  return result;
}

void Backlash::Start(const OrderTicket& ticket) {
  cancelRequested_.store(false);
  ticket_ = ticket;
  failure_.reset();
  const std::string_view line = model_.Start(applied_);
  SyncTimer();
  if (!line.empty()) log_.LogLine(kBacklashTimerPlace, line);
}

void Backlash::Cancel() {
  // Also clears a pending request, so a later tick does not cancel a second time.
  cancelRequested_.store(false);
  failure_.reset();
  model_.Disable();
  timer_.Disable();
}

void Backlash::Tick() {
  if (cancelRequested_.exchange(false)) {
    Cancel();
    return;
  }
  log_.TraceEnter(kBacklashTimerPlace);
  AxesTickPort port(axes_, log_, ticket_);
  try {
    // A stop since Start revoked the slew's ticket, so the take-up is dropped without sending
    // anything.
    if (axes_.Revoked(ticket_))
      model_.Disable();
    else
      model_.Tick(settings_, port);
  } catch (const std::exception& e) {
    log_.LogException(kBacklashTimerPlace);
    // The error is kept only when the model gave up and disabled itself. A failure that leaves it
    // enabled is retried at the next tick.
    if (!model_.Enabled()) failure_ = e.what();
  }
  // A stop that came while the tick waited for an axis wins over what the tick decided.
  if (cancelRequested_.exchange(false)) model_.Disable();
  SyncTimer();
  log_.TraceExit(kBacklashTimerPlace);
}

std::optional<std::string> Backlash::TakeFailure() {
  std::optional<std::string> failure;
  failure.swap(failure_);
  return failure;
}

void Backlash::SyncTimer() {
  if (model_.Enabled()) {
    if (timing::WindowTimer* timer = timer_.Timer()) timer->SetEnabled(true);
  } else {
    timer_.Disable();
  }
}

}  // namespace zelt::motion
