// What the slew and the park reach of the rest of the driver, assembled in one place: the axes,
// the backlash compensation, the two one-second timers, the settings store, and the two
// connection operations the slews need (the periodic position update and the calibration).
// Host thread only.
#pragma once

#include "pointing/park_execution.h"
#include "pointing/slew_execution.h"

namespace zelt {

class DriverState;

namespace host {

// The position update and the calibration as the slews call them.
bool RefreshPosition(DriverState& state);
void CalibrateOn(DriverState& state, double ra, double dec);

class DriverSlewAxes final : public pointing::SlewAxes {
 public:
  explicit DriverSlewAxes(DriverState& state) : state_(state) {}
  motion::OrderTicket Decide() override;
  bool Revoked(const motion::OrderTicket& ticket) override;
  void Revoke() override;
  void StopMoving() override;
  bool MoveAxis(int axis, int32_t steps, const motion::OrderTicket& ticket) override;
  void Move(int32_t alphaSteps, int32_t deltaSteps, const motion::OrderTicket& ticket) override;
  bool AxisBusy(int axis) override;
  bool AxisMoving(int axis) override;
  void StopOrder(int axis) override;
  void StopAll() override;
  void StartTracking() override;

 private:
  DriverState& state_;
};

// The slew's view of the backlash compensation and its take-up timer (motion/backlash.h).
class DriverSlewBacklash final : public pointing::SlewBacklash {
 public:
  explicit DriverSlewBacklash(DriverState& state) : state_(state) {}
  pointing::SlewSteps Apply(pointing::SlewSteps steps,
                            const motion::BacklashSlewContext& slew) override;
  bool StartTakeUp(const motion::OrderTicket& ticket) override;
  std::optional<std::string> TakeFailure() override;
  void Drop() override;
  bool LastDeltaOvershootPositive() const override;

 private:
  DriverState& state_;
  bool overshot_ = false;
};

class DriverParkStore final : public pointing::ParkStore {
 public:
  explicit DriverParkStore(DriverState& state) : state_(state) {}
  void StorePark(const ParkSettings& park) override;
  ParkSettings ReadPark() override;
  void Calibrate(double ra, double dec) override { CalibrateOn(state_, ra, dec); }

 private:
  DriverState& state_;
};

struct PointingHooks {
  explicit PointingHooks(DriverState& state);

  DriverSlewAxes axes;
  DriverSlewBacklash backlash;
  pointing::ConnectionSecondTimer delayTimer;
  pointing::ConnectionSecondTimer parkTimer;
  DriverParkStore store;
};

}  // namespace host
}  // namespace zelt
