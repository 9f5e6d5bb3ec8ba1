// What every motion order of one axis builds on: sending an order, the axis's status, and the
// bounded wait for an axis to come to rest.
#include <cmath>
#include <exception>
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
// Used while an axis's speed or resolution is unknown: ten minutes, in milliseconds (600000).
constexpr uint32_t kUnknownWaitBoundMs = 10 * 60 * 1000;

constexpr const char* kOrderDroppedLine = "Order dropped: the axis was stopped while it waited";
}  // namespace

const char* AxisName(int axis) {
  return axis == link::kAlphaAxis ? "Alpha" : "Delta";
}

// Half a turn at the slowest rate, rounded up, plus ten seconds. Example: resolution 1000000 and
// rate 1000 steps/s give 500 s, so 500000 + 10000 = 510000 ms. The `!(slowestRate > 0)` form also
// sends a NaN rate to the unknown bound; results at or above 4e9 are clamped so they fit 32 bits.
uint32_t AxisWaitBoundMs(int32_t resolution, double slowestRate) {
  if (!(slowestRate > 0) || resolution == 0) return kUnknownWaitBoundMs;
  const double halfTurnMs = std::abs(static_cast<double>(resolution)) / 2 / slowestRate * 1000;
  const double bound = std::ceil(halfTurnMs) + 10000;
  return bound >= 4.0e9 ? 4000000000u : static_cast<uint32_t>(bound);
}

AxisControl::AxisControl(link::ControllerLink& link, Log& log, timing::Waiter& waiter,
                         const timing::ConnectionTimer& backlash)
    : link_(link), log_(log), waiter_(waiter), backlash_(backlash) {
  // Every axis waits with the unknown bound until SetWaitBounds is called.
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

// Waits with no ticket, so a stop cannot cut this wait short; only a timeout ends it early, by
// raising. The reply text is handed back only when `reply` is non-null.
bool AxisControl::SendWhenIdle(std::string_view place, int axis, const link::FramedOrder& order,
                               std::string* reply) {
  WaitForAxis(axis, place, &AxisControl::AxisBusy, nullptr);
  std::string text;
  const bool acknowledged = link_.Send(order, axis, text);
  if (reply != nullptr) *reply = std::move(text);
  return acknowledged;
}

bool AxisControl::SendOrder(const link::FramedOrder& order, int axis) {
  return link_.Send(order, axis);
}

// Raises only when the order was not acknowledged and the reply reads as the refusal code; an
// unanswered order passes without an error.
void AxisControl::SendMove(const link::FramedOrder& order, int axis) {
  std::string reply;
  if (!link_.Send(order, axis, reply) && reply == std::to_string(link::kRefused))
    Raise(Format(kMoveRefusedText, AxisName(axis)));
}

int64_t AxisControl::LastOrderWriteCounter() const {
  return link_.exchange().LastWriteCounter();
}

bool AxisControl::AxisMoving(int axis) {
  log_.TraceEnter("IsZELTSlewing");
  const auto status = link::QueryStatus(link_.exchange(), link_.Handle(), axis);
  if (!status) Raise(kNoStatusText);
  log_.TraceExit("IsZELTSlewing");
  // A status of 1 means at rest; every other value counts as moving.
  return *status != 1;
}

bool AxisControl::AxisBusy(int axis) {
  if (AxisMoving(axis)) return true;
  // A running backlash timer also counts as busy, so orders sent through SendWhenIdle wait until
  // the take-up is done.
  return backlash_.Running();
}

bool AxisControl::WaitForAxis(int axis, std::string_view place, bool (AxisControl::*busy)(int),
                              const OrderTicket* ticket) {
  // The bound is read at each call, so SetWaitBounds applies from the next wait on. `axis` indexes
  // the array directly and must be one of the two axis numbers.
  timing::WaitLimit limit{waitBoundMs_[static_cast<size_t>(axis)].load(), {}};
  // With a ticket, the wait ends as Cancelled once a stop has revoked that ticket.
  if (ticket != nullptr) limit.cancelled = [&] { return Revoked(*ticket); };
  switch (waiter_.WaitWhile(
      place, [&] { return (this->*busy)(axis); }, limit)) {
    case timing::WaitEnd::Done:
      return true;
    case timing::WaitEnd::Cancelled:
      log_.LogLine(place, kOrderDroppedLine);
      return false;
    case timing::WaitEnd::TimedOut:
      break;
  }
  // Only a timed-out wait reaches this point; it raises, naming the axis.
  Raise(Format(kAxisStillMovingText, AxisName(axis)));
}

bool AxisControl::SendDecided(std::string_view place, const link::FramedOrder& order, int axis,
                              const OrderTicket& ticket, bool move) {
  // Held from the check to the write: a stop counts itself under the same lock, so once it has
  // begun no order decided before it is written.
  const std::lock_guard<std::mutex> gate(orderGate_);
  if (Revoked(ticket)) {
    log_.LogLine(place, kOrderDroppedLine);
    return false;
  }
  if (move)
    SendMove(order, axis);
  else
    SendOrder(order, axis);
  return true;
}

void AxisControl::RevokeOrders() {
  {
    const std::lock_guard<std::mutex> gate(orderGate_);
    ++stopsBegun_;
  }
  // Window timers belong to the host's thread: changing one from a pulse worker would race
  // with its ticks (and Windows refuses it).
  for (const auto& action : waiter_.OnHostThread() ? hostStopActions_ : workerStopActions_)
    action();
}

// After an earlier failure, DeviceReady is asked instead of AxisMoving, because AxisMoving raises.
// This lets the other axis still be stopped. Returns true only when a stop order was sent.
bool AxisControl::StopIfMoving(int axis, std::exception_ptr& failure) {
  if (failure) {
    // At rest (1), or silent again (-1): nothing to send.
    if (link::DeviceReady(link_.exchange(), link_.Handle(), axis) != 0) return false;
  } else {
    bool moving = false;
    // When the status query fails, its error is kept in `failure` and no stop is sent for this
    // axis.
    if (!KeepFirstFailure(failure, [&] { moving = AxisMoving(axis); }) || !moving) return false;
  }
  link::StopSlewing(link_.exchange(), link_.Handle(), axis);
  return true;
}

void AxisControl::StopMovingAxes(std::string_view place) {
  bool stopped = false;
  std::exception_ptr failure;
  for (const int axis : {link::kAlphaAxis, link::kDeltaAxis})
    stopped = StopIfMoving(axis, failure) || stopped;
  // An error is raised only after both axes were tried, and it skips the waits.
  if (failure) std::rethrow_exception(failure);
  if (!stopped) return;
  // Waits with AxisMoving, not AxisBusy, so a running backlash timer does not hold up the stop.
  for (const int axis : {link::kAlphaAxis, link::kDeltaAxis})
    WaitForAxis(axis, place, &AxisControl::AxisMoving, nullptr);
}

}  // namespace zelt::motion
