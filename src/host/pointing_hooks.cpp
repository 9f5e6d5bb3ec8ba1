#include "host/pointing_hooks.h"

#include "host/driver_state.h"
#include "link/commands.h"
#include "link/framed_orders.h"
#include "platform/settings_store.h"
#include "position/calibration.h"
#include "position/counter_position.h"

namespace zelt::host {
namespace {

bool ReadCounters(DriverState& state, int32_t& alpha, int32_t& delta) {
  return link::ReadAlphaDeltaEncoder(state.link.exchange(), state.link.Handle(), alpha, delta) == 0;
}

}  // namespace

bool RefreshPosition(DriverState& state) {
  int32_t alpha = 0;
  int32_t delta = 0;
  if (!ReadCounters(state, alpha, delta)) return false;
  const SettingsRecords& s = state.settings;
  position::PositionRecord record = state.position.Position();
  const double elapsed = position::BeginUpdate(record, state.clock);
  const position::PositionFix fix =
      position::LocatePosition(record, elapsed, alpha, delta, s.SpeedIntZELT, s.Monture_Allemande);
  position::StoreUpdate(record, fix, alpha, delta);
  state.position.SetPosition(record);
  if (s.Monture_Allemande) state.position.SetTubeWest(fix.tubeWest);
  return true;
}

void CalibrateOn(DriverState& state, double ra, double dec) {
  int32_t alpha = 0;
  int32_t delta = 0;
  ReadCounters(state, alpha, delta);
  const SettingsRecords& s = state.settings;
  const position::CalibrationReferences references = position::ComputeCalibration(
      ra, dec, s.Monture_Allemande && state.position.TubeWest(), alpha, delta, s.SpeedIntZELT);
  position::PositionRecord record = state.position.Position();
  position::ApplyCalibration(record, references, alpha, delta, state.clock);
  state.position.SetPosition(record);
}

void DriverSlewAxes::MoveAxe(int axis, int32_t steps) {
  state_.axes.TelescopeMoveAxe(axis, steps);
}

void DriverSlewAxes::Move(int32_t alphaSteps, int32_t deltaSteps) {
  state_.axes.TelescopeMove(alphaSteps, deltaSteps);
}

bool DriverSlewAxes::AxisBusy(int axis) {
  return state_.axes.AxisBusy(axis);
}

bool DriverSlewAxes::AxisMoving(int axis) {
  return state_.axes.IsZELTSlewing(axis);
}

void DriverSlewAxes::StopOrder(int axis) {
  link::StopSlewing(state_.link.exchange(), state_.link.Handle(), axis);
}

void DriverSlewAxes::StopAll() {
  state_.axes.STOP_ALL_Telescope();
}

void DriverSlewAxes::StartTracking() {
  state_.axes.SendOrder(link::framed::StartTracking(), 0);
}

void DriverParkStore::StorePark(const ParkSettings& park) {
  const std::unique_ptr<platform::SettingsStore> store = state_.settingsStore.Open();
  store->WriteFloat("Park_AH", park.Park_AH);
  store->WriteFloat("Park_Dec", park.Park_Dec);
}

ParkSettings DriverParkStore::ReadPark() {
  const std::unique_ptr<platform::SettingsStore> store = state_.settingsStore.Open();
  ParkSettings park;
  if (store->Exists("Park_AH")) park.Park_AH = store->ReadFloat("Park_AH");
  if (store->Exists("Park_Dec")) park.Park_Dec = store->ReadFloat("Park_Dec");
  return park;
}

PointingHooks::PointingHooks(DriverState& state)
    : axes(state),
      delayTimer(state.slew.delayTimer()),
      parkTimer(state.park.timer()),
      store(state) {}

}  // namespace zelt::host
