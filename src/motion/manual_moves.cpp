#include "motion/manual_moves.h"

#include <array>
#include <atomic>
#include <mutex>

#include "host/driver_state.h"
#include "link/commands.h"
#include "motion/axis_orders.h"
#include "platform/main_thread.h"
#include "timing/window_timer.h"

namespace zelt::motion {
namespace {

using SpeedPair = std::array<uint8_t, 2>;

SpeedPair CopySpeeds(DriverState& state) {
  std::lock_guard<std::recursive_mutex> guard(state.MoveStateLock);
  return state.MoveSpeedState;
}

void StoreSpeeds(DriverState& state, const SpeedPair& speeds) {
  std::lock_guard<std::recursive_mutex> guard(state.MoveStateLock);
  state.MoveSpeedState = speeds;
}

bool TubeWest(DriverState& state) {
  std::lock_guard<std::recursive_mutex> guard(state.SideLock);
  return state.TelescopeZenithOuest;
}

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

void DisableSlewTimers(DriverState& state) {
  // Window timers belong to the host's thread: changing one from a pulse worker would race
  // with its ticks (and Windows refuses it).
  if (!state.mainThread.IsMainThread()) return;
  if (state.backlashTimer) state.backlashTimer->SetEnabled(false);
  if (state.retarderTimer) state.retarderTimer->SetEnabled(false);
}

void StopAxis(DriverState& state, int axis, uint8_t speed) {
  switch (speed) {
    case kFastPointingSpeed:
    case kSlowPointingSpeed:
      if (AxisBusy(state, axis)) {
        link::StopSlewing(state.portExchange, state.PortHandle, axis);
        while (AxisBusy(state, axis)) state.log.WaitStep("STOPTelescope");
      }
      break;
    case kCorrectionSpeed:
      // The guiding speed is a change of the tracking rate: NominalRate ends it at once,
      // without a status question (the pulse end is timed by this order).
      SendOrder(state, link::framed::NominalRate(), axis);
      break;
    default:
      break;
  }
}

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

void MoveTelescope(DriverState& state, uint8_t direction, uint8_t speed, bool swapNorthSouth) {
  Log& log = state.log;
  log.TraceBegin("MoveTelescope");
  int32_t oneStop = 1;
  if (state.StopPending.compare_exchange_strong(oneStop, 1)) {
    log.LogLine("MoveTelescope", "Exits because a stopping is still pending");
    log.TraceEnd("MoveTelescope");
    return;
  }
  SpeedPair speeds = CopySpeeds(state);
  log.LogLine("MoveTelescope", "Move_Telescope start");
  // With the tube west of the pier the Delta axis runs the other way round for the same sky
  // direction; the host's north and south buttons are exchanged to match.
  if (swapNorthSouth && state.Monture_Allemande && TubeWest(state) && direction <= 1) {
    direction = direction == 0 ? 1 : 0;
  }
  if (const auto move = ManualMoveOrder(direction, speed)) {
    while (AxisBusy(state, move->axis)) log.WaitStep("MoveTelescope");
    SendOrder(state, move->order, move->axis);
    speeds[move->axis] = speed;
  }
  log.LogLine("MoveTelescope", "Move_Telescope end");
  StoreSpeeds(state, speeds);
  log.TraceEnd("MoveTelescope");
}

void STOPTelescope(DriverState& state, bool stopAlpha, bool stopDelta) {
  Log& log = state.log;
  {
    const PendingStop pending(state.StopPending);
    log.TraceBegin("STOPTelescope");
    const SpeedPair speeds = CopySpeeds(state);
    DisableSlewTimers(state);
    log.LogLine("STOPTelescope", "Stop_Telescope start");
    if (stopAlpha) StopAxis(state, link::kAlphaAxis, speeds[link::kAlphaAxis]);
    if (stopDelta) StopAxis(state, link::kDeltaAxis, speeds[link::kDeltaAxis]);
  }
  log.LogLine("STOPTelescope", "Stop_Telescope end");
  log.TraceEnd("STOPTelescope");
}

void STOP_ALL_Telescope(DriverState& state) {
  Log& log = state.log;
  log.LogLine("STOP_ALL_Telescope", "Enter");
  while (AxisBusy(state, link::kAlphaAxis)) log.WaitStep("STOP_ALL_Telescope");
  SendOrder(state, link::framed::StopTracking(), link::kAlphaAxis);
  while (AxisBusy(state, link::kDeltaAxis)) log.WaitStep("STOP_ALL_Telescope");
  SendOrder(state, link::framed::SetRate(link::Arguments{}), link::kDeltaAxis);
  log.LogLine("STOP_ALL_Telescope", "Done, telescope stopped !");
}

bool MoveEngine(DriverState& state, uint8_t direction, uint8_t speed) {
  MoveTelescope(state, direction, speed, true);
  return true;
}

bool StopTelescopeEngine(DriverState& state, bool stopAlpha, bool stopDelta) {
  STOPTelescope(state, stopAlpha, stopDelta);
  return true;
}

bool StopAllTelescopeEngine(DriverState& state) {
  STOP_ALL_Telescope(state);
  return true;
}

}  // namespace zelt::motion
