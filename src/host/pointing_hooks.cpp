/*
 * Adapts the driver state to the interfaces that the slew and park code call. Each hook keeps a
 * reference to one DriverState and forwards to its axes, backlash compensation, link, settings
 * store or connection, so none may outlive that state. PointingHooks builds all of them from the
 * same state, along with the slew's delay timer and the park timer. DriverSlewBacklash alone keeps
 * state of its own: whether the last Apply needed a take-up. StartTakeUp reports that flag, so
 * Apply must run before it within a slew.
 */
#include "host/pointing_hooks.h"

#include "host/driver_state.h"
#include "link/commands.h"
#include "link/framed_orders.h"
#include "platform/settings_store.h"
#include "position/calibration.h"
#include "position/counter_position.h"

namespace zelt::host {

bool RefreshPosition(DriverState& state) {
  return state.connection.UpdatePosition();
}

void CalibrateOn(DriverState& state, double ra, double dec) {
  state.connection.Calibrate(ra, dec);
}

pointing::SlewSteps DriverSlewBacklash::Apply(pointing::SlewSteps steps,
                                              const motion::BacklashSlewContext& slew) {
  const motion::BacklashResult result = state_.backlash.Apply(steps.alpha, steps.delta, slew);
  // Set when either axis needs a take-up after the overshoot. StartTakeUp returns this flag.
  overshot_ = result.takeUp.alpha || result.takeUp.delta;
  return {result.alphaSteps, result.deltaSteps};
}

bool DriverSlewBacklash::StartTakeUp(const motion::OrderTicket& ticket) {
  // Start is called whatever Apply found. The return value only tells the slew whether a take-up
  // phase follows.
  state_.backlash.Start(ticket);
  return overshot_;
}

std::optional<std::string> DriverSlewBacklash::TakeFailure() {
  return state_.backlash.TakeFailure();
}

void DriverSlewBacklash::Drop() {
  state_.backlash.Cancel();
}

bool DriverSlewBacklash::LastDeltaOvershootPositive() const {
  return state_.backlash.LastDeltaPositive();
}

motion::OrderTicket DriverSlewAxes::Decide() {
  return state_.axes.Decide();
}

bool DriverSlewAxes::Revoked(const motion::OrderTicket& ticket) {
  return state_.axes.Revoked(ticket);
}

void DriverSlewAxes::Revoke() {
  state_.axes.RevokeOrders();
}

void DriverSlewAxes::StopMoving() {
  state_.axes.StopMovingAxes("InitTelescopeSeeker");
}

bool DriverSlewAxes::MoveAxis(int axis, int32_t steps, const motion::OrderTicket& ticket) {
  return state_.axes.MoveAxis(axis, steps, ticket);
}

void DriverSlewAxes::Move(int32_t alphaSteps, int32_t deltaSteps,
                          const motion::OrderTicket& ticket) {
  state_.axes.MoveAxes(alphaSteps, deltaSteps, ticket);
}

bool DriverSlewAxes::AxisBusy(int axis) {
  return state_.axes.AxisBusy(axis);
}

bool DriverSlewAxes::AxisMoving(int axis) {
  return state_.axes.AxisMoving(axis);
}

void DriverSlewAxes::StopOrder(int axis) {
  // Goes straight to the link with the link's handle instead of through state_.axes, stopping only
  // the given axis.
  link::StopSlewing(state_.link.exchange(), state_.link.Handle(), axis);
}

void DriverSlewAxes::StopAll() {
  state_.axes.HaltTracking();
}

void DriverSlewAxes::StartTracking() {
  state_.axes.SendOrder(link::framed::StartTracking(), 0);
}

void DriverParkStore::StorePark(const ParkSettings& park) {
  // Each call opens its own store, and the unique_ptr releases it on return.
  const std::unique_ptr<platform::SettingsStore> store = state_.settingsStore.Open();
  store->WriteFloat("Park_AH", park.Park_AH);
  store->WriteFloat("Park_Dec", park.Park_Dec);
}

ParkSettings DriverParkStore::ReadPark() {
  const std::unique_ptr<platform::SettingsStore> store = state_.settingsStore.Open();
  ParkSettings park;
  // Each key is checked on its own. A missing key keeps the ParkSettings default, so one value may
  // be read while the other stays default.
  if (store->Exists("Park_AH")) park.Park_AH = store->ReadFloat("Park_AH");
  if (store->Exists("Park_Dec")) park.Park_Dec = store->ReadFloat("Park_Dec");
  return park;
}

// Both timers are taken from the state's slew and park objects, so they fire on the same
// dispatcher as the rest of the core.
PointingHooks::PointingHooks(DriverState& state)
    : axes(state),
      backlash(state),
      delayTimer(state.slew.delayTimer()),
      parkTimer(state.park.timer()),
      store(state) {}

}  // namespace zelt::host
