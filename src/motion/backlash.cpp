#include "motion/backlash.h"

#include <string>

#include "diag/log.h"
#include "motion/axis_control.h"
#include "timing/connection_timer.h"

namespace zelt::motion {
namespace {

class AxesTickPort final : public BacklashTickPort {
 public:
  AxesTickPort(AxisControl& axes, Log& log) : axes_(axes), log_(log) {}
  bool AxisMoving(int axis) override { return axes_.IsZELTSlewing(axis); }
  void SendReturnMove(const ReturnMove& move) override {
    axes_.TelescopeMove(move.alphaSteps, move.deltaSteps);
  }
  void LogLine(std::string_view text) override { log_.LogLine(kBacklashTimerPlace, text); }

 private:
  AxisControl& axes_;
  Log& log_;
};

}  // namespace

Backlash::Backlash(AxisControl& axes, Log& log, timing::ConnectionTimer& timer,
                   const BacklashSettings& settings)
    : axes_(axes), log_(log), timer_(timer), settings_(settings) {}

BacklashResult Backlash::Apply(int32_t alphaSteps, int32_t deltaSteps,
                               const BacklashSlewContext& slew) {
  model_.ClearTakeUp();
  const BacklashResult result =
      ApplyBacklash(settings_, alphaSteps, deltaSteps, slew, model_.TakeUp());
  applied_ = result.takeUp;
  return result;
}

void Backlash::Start() {
  cancelRequested_.store(false);
  const std::string_view line = model_.Start(applied_);
  SyncTimer();
  if (!line.empty()) log_.LogLine(kBacklashTimerPlace, line);
}

void Backlash::Cancel() {
  cancelRequested_.store(false);
  model_.Disable();
  timer_.Disable();
}

void Backlash::Tick() {
  if (cancelRequested_.exchange(false)) {
    Cancel();
    return;
  }
  log_.TraceEnter(kBacklashTimerPlace);
  AxesTickPort port(axes_, log_);
  try {
    model_.Tick(settings_, port);
  } catch (...) {
    log_.LogException(kBacklashTimerPlace);
  }
  // A stop that came while the tick waited for an axis wins over what the tick decided.
  if (cancelRequested_.exchange(false)) model_.Disable();
  SyncTimer();
  log_.TraceExit(kBacklashTimerPlace);
}

void Backlash::SyncTimer() {
  if (model_.Enabled()) {
    if (timing::WindowTimer* timer = timer_.Timer()) timer->SetEnabled(true);
  } else {
    timer_.Disable();
  }
}

}  // namespace zelt::motion
