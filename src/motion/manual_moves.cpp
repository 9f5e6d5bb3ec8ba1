// Manual moves and stops of the axes, as the host's motion buttons and the pulse guiding ask
// for them.
#include <array>
#include <exception>

#include "common/error.h"
#include "common/format.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"
#include "timing/wait.h"

namespace zelt::motion {
namespace {

// Counts one stop in progress for as long as it lives, whatever ends the stop.
class PendingStop {
 public:
  explicit PendingStop(std::atomic<int32_t>& counter) : counter_(counter) { ++counter_; }
  ~PendingStop() { --counter_; }
  PendingStop(const PendingStop&) = delete;
  PendingStop& operator=(const PendingStop&) = delete;

 private:
  std::atomic<int32_t>& counter_;
};

}  // namespace

std::optional<ManualMove> ManualMoveOrder(uint8_t direction, uint8_t speed) {
  using namespace link::framed;
  if (speed > kCorrectionSpeed) return std::nullopt;
  const std::array<link::FramedOrder, 3> xgd = {ManualMoveX(), ManualMoveG(), ManualMoveD()};
  const std::array<link::FramedOrder, 3> wfq = {ManualMoveW(), ManualMoveF(), ManualMoveQ()};
  switch (direction) {
    case 0:
      return ManualMove{link::kDeltaAxis, xgd[speed]};
    case 1:
      return ManualMove{link::kDeltaAxis, wfq[speed]};
    case 2:
      return ManualMove{link::kAlphaAxis, wfq[speed]};
    case 3:
      return ManualMove{link::kAlphaAxis, xgd[speed]};
    default:
      return std::nullopt;
  }
}

void AxisControl::StopAxis(int axis, uint8_t speed, std::exception_ptr& failure) {
  switch (speed) {
    case kFastPointingSpeed:
    case kSlowPointingSpeed:
      // The axis's own status: the stop drops a pending backlash take-up, so it is no motion to
      // wait for (and a stop on a pulse worker could not end it before the host's next tick).
      if (StopIfMoving(axis, failure) && !failure)
        WaitForAxis(axis, "STOPTelescope", &AxisControl::AxisMoving, nullptr);
      break;
    case kCorrectionSpeed:
      // The guiding speed is a change of the tracking rate: NominalRate ends it at once,
      // without a status question (the pulse end is timed by this order).
      if (!SendOrder(link::framed::NominalRate(), axis) && !failure)
        failure =
            std::make_exception_ptr(DriverError(Format(kCorrectionNotEndedText, AxisName(axis))));
      break;
    default:
      break;
  }
}

void AxisControl::StartManualMove(uint8_t direction, uint8_t speed, bool exchangeNorthSouth) {
  log_.TraceBegin("MoveTelescope");
  int32_t oneStop = 1;
  if (stopPending_.compare_exchange_strong(oneStop, 1)) {
    log_.LogLine("MoveTelescope", "Exits because a stopping is still pending");
    log_.TraceEnd("MoveTelescope");
    return;
  }
  const OrderTicket ticket = Decide();
  log_.LogLine("MoveTelescope", "Move_Telescope start");
  // With the tube west of the pier the Delta axis runs the other way round for the same sky
  // direction; the host's north and south buttons are exchanged to match.
  if (exchangeNorthSouth && direction <= 1) direction = direction == 0 ? 1 : 0;
  if (const auto move = ManualMoveOrder(direction, speed)) {
    if (WaitForAxis(move->axis, "MoveTelescope", &AxisControl::AxisBusy, &ticket) &&
        SendDecided("MoveTelescope", move->order, move->axis, ticket, false)) {
      moveSpeedState_.With([&](SpeedPair& speeds) { speeds[move->axis] = speed; });
    }
  }
  log_.LogLine("MoveTelescope", "Move_Telescope end");
  log_.TraceEnd("MoveTelescope");
}

void AxisControl::StopAxes(bool stopAlpha, bool stopDelta) {
  {
    const PendingStop pending(stopPending_);
    log_.TraceBegin("STOPTelescope");
    const SpeedPair speeds = moveSpeedState_.Get();
    RevokeOrders();
    log_.LogLine("STOPTelescope", "Stop_Telescope start");
    // One axis that cannot be stopped must not leave the other running.
    std::exception_ptr failure;
    for (const int axis : {link::kAlphaAxis, link::kDeltaAxis})
      if (axis == link::kAlphaAxis ? stopAlpha : stopDelta)
        KeepFirstFailure(failure, [&] { StopAxis(axis, speeds[axis], failure); });
    if (failure) std::rethrow_exception(failure);
  }
  log_.LogLine("STOPTelescope", "Stop_Telescope end");
  log_.TraceEnd("STOPTelescope");
}

void AxisControl::HaltTracking() {
  log_.LogLine("STOP_ALL_Telescope", "Enter");
  WaitForAxis(link::kAlphaAxis, "STOP_ALL_Telescope", &AxisControl::AxisBusy, nullptr);
  SendOrder(link::framed::StopTracking(), link::kAlphaAxis);
  WaitForAxis(link::kDeltaAxis, "STOP_ALL_Telescope", &AxisControl::AxisBusy, nullptr);
  SendOrder(link::framed::SetRate(link::Arguments{}), link::kDeltaAxis);
  log_.LogLine("STOP_ALL_Telescope", "Done, telescope stopped !");
}

void AxisControl::StopAllMotion() {
  RevokeOrders();
  StopMovingAxes("STOP_ALL_Telescope");
  HaltTracking();
}

}  // namespace zelt::motion
