// What every motion order of one axis builds on: sending an order, the axis's status, and the
// bounded wait for an axis to come to rest.
#include <cmath>
#include <string>

#include "common/error.h"
#include "common/format.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/controller_link.h"
#include "link/orders.h"
#include "motion/axis_control.h"
#include "timing/connection_timer.h"
#include "timing/wait.h"

namespace zelt::motion {

namespace {
constexpr uint32_t kUnknownWaitBoundMs = 10 * 60 * 1000;

const char* AxisName(int axis) {
  return axis == link::kAlphaAxis ? "Alpha" : "Delta";
}
}  // namespace

uint32_t AxisWaitBoundMs(int32_t resolution, double slowestRate) {
  if (!(slowestRate > 0) || resolution == 0) return kUnknownWaitBoundMs;
  const double halfTurnMs = std::abs(static_cast<double>(resolution)) / 2 / slowestRate * 1000;
  const double bound = std::ceil(halfTurnMs) + 10000;
  return bound >= 4.0e9 ? 4000000000u : static_cast<uint32_t>(bound);
}

AxisControl::AxisControl(link::ControllerLink& link, Log& log, timing::Waiter& waiter,
                         const timing::ConnectionTimer& backlash)
    : link_(link), log_(log), waiter_(waiter), backlash_(backlash) {
  for (auto& bound : waitBoundMs_) bound.store(kUnknownWaitBoundMs);
}

void AxisControl::SetWaitBounds(uint32_t alphaMs, uint32_t deltaMs) {
  waitBoundMs_[link::kAlphaAxis].store(alphaMs);
  waitBoundMs_[link::kDeltaAxis].store(deltaMs);
}

void AxisControl::AddHostStopAction(std::function<void()> action) {
  hostStopActions_.push_back(std::move(action));
}

void AxisControl::AddWorkerStopAction(std::function<void()> action) {
  workerStopActions_.push_back(std::move(action));
}

bool AxisControl::SendWhenIdle(std::string_view place, int axis, const link::FramedOrder& order,
                               std::string* reply) {
  WaitForAxis(axis, place, &AxisControl::AxisBusy, false);
  std::string text;
  const bool acknowledged = link_.Send(order, axis, text);
  if (reply != nullptr) *reply = std::move(text);
  return acknowledged;
}

void AxisControl::SendOrder(const link::FramedOrder& order, int axis) {
  link_.Send(order, axis);
}

void AxisControl::SendMove(const link::FramedOrder& order, int axis) {
  std::string reply;
  if (!link_.Send(order, axis, reply) && reply == std::to_string(link::kRefused))
    Raise(Format(kMoveRefusedText, AxisName(axis)));
}

int64_t AxisControl::LastOrderWriteCounter() const {
  return link_.exchange().LastWriteCounter();
}

bool AxisControl::IsZELTSlewing(int axis) {
  log_.TraceEnter("IsZELTSlewing");
  const auto status = link::QueryStatus(link_.exchange(), link_.Handle(), axis);
  if (!status) Raise(kNoStatusText);
  log_.TraceExit("IsZELTSlewing");
  return *status != 1;
}

bool AxisControl::AxisBusy(int axis) {
  if (IsZELTSlewing(axis)) return true;
  return backlash_.Running();
}

bool AxisControl::WaitForAxis(int axis, std::string_view place, bool (AxisControl::*busy)(int),
                              bool cancellable) {
  const uint64_t stopsBefore = stopsBegun_.load();
  timing::WaitLimit limit{waitBoundMs_[static_cast<size_t>(axis)].load(), {}};
  if (cancellable) limit.cancelled = [&] { return stopsBegun_.load() != stopsBefore; };
  switch (waiter_.WaitWhile(
      place, [&] { return (this->*busy)(axis); }, limit)) {
    case timing::WaitEnd::Done:
      return true;
    case timing::WaitEnd::Cancelled:
      log_.LogLine(place, "Order dropped: the axis was stopped while it waited");
      return false;
    case timing::WaitEnd::TimedOut:
      break;
  }
  Raise(Format(kAxisStillMovingText, AxisName(axis)));
}

}  // namespace zelt::motion
