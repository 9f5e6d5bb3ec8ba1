#include "connection/parameter_reconciliation.h"

#include "common/format.h"
#include "config/settings_table.h"
#include "link/memory_map.h"
#include "link/orders.h"

namespace zelt::connection {
namespace {

using config::ControllerValue;
using config::SettingRow;

constexpr ControllerValue kRates[] = {ControllerValue::GuideRate, ControllerValue::CorrPlusRate,
                                      ControllerValue::CorrMinusRate, ControllerValue::SlowRate,
                                      ControllerValue::FastRate};

const char* FlagText(double value) {
  return value != 0 ? "-1" : "0";
}

// The setting of `value` on `axis`, with the record seen through its row.
class AxisValue {
 public:
  AxisValue(ControllerValue value, int axis, SpeedRecord& speeds)
      : row_(*config::ControllerSetting(value, axis)),
        address_(link::AddressOf(value)),
        speeds_(speeds) {}

  const SettingRow& row() const { return row_; }
  uint8_t address() const { return address_; }
  std::string_view name() const { return row_.name; }
  double Current() const { return row_.controller.current(speeds_); }
  // Lands the controller's value as the start-up would have landed the stored one (the guide
  // rate also sets the sidereal rate).
  void Take(double value) {
    config::StartupValues values;
    values.settings.SpeedIntZELT = speeds_;
    row_.land(values, value);
    speeds_ = values.settings.SpeedIntZELT;
  }

 private:
  const SettingRow& row_;
  uint8_t address_;
  SpeedRecord& speeds_;
};

}  // namespace

AxisReconciliation ReconcileAxis(int axis, const std::optional<link::ParameterBlock>& block,
                                 SpeedRecord& speeds) {
  AxisReconciliation result;
  if (!block) return result;

  for (const ControllerValue value : kRates) {
    AxisValue rate(value, axis, speeds);
    const uint32_t timer = block->StoredLong(rate.address());
    if (timer == 0) continue;
    const double controllerRate = link::kTimerClock / timer;
    if (controllerRate != rate.Current()) {
      // The guide rate is also the sidereal rate the mount tracks at from now on: the return to
      // sidereal and the solar and lunar rates start from it.
      rate.Take(controllerRate);
      result.writes.push_back({rate.row().id, controllerRate});
    }
    result.logLines.push_back(
        Format(std::string(rate.name()) + "=%1.3f / %1.3f", rate.Current(), controllerRate));
  }

  AxisValue accel(ControllerValue::Accel, axis, speeds);
  const int32_t controllerAccel = block->bytes[accel.address()];
  if (controllerAccel != accel.Current()) {
    accel.Take(controllerAccel);
    result.writes.push_back({accel.row().id, controllerAccel});
  }
  result.logLines.push_back(Format(std::string(accel.name()) + "= %d / %d",
                                   static_cast<int32_t>(accel.Current()), controllerAccel));

  AxisValue dir(ControllerValue::Direction, axis, speeds);
  const bool controllerDir = block->bytes[dir.address()] == 1;
  if (controllerDir != (dir.Current() != 0)) {
    dir.Take(controllerDir ? 1 : 0);
    result.writes.push_back({dir.row().id, controllerDir});
  }
  result.logLines.push_back(std::string(dir.name()) + " = " + FlagText(dir.Current()) + " / " +
                            FlagText(controllerDir ? 1 : 0));

  // At most 65535 x 25600, within an int32.
  AxisValue resol(ControllerValue::Resolution, axis, speeds);
  const int32_t controllerResol = static_cast<int32_t>(link::ResolutionFromBytes(
      block->bytes[link::kResolHighAddress], block->bytes[link::kResolLowAddress]));
  if (controllerResol != resol.Current() && controllerResol > 0) {
    resol.Take(controllerResol);
    result.writes.push_back({resol.row().id, controllerResol});
    result.resolutionChanged = true;
  }
  result.logLines.push_back(Format(std::string(resol.name()) + "= %d / %d",
                                   static_cast<int32_t>(resol.Current()), controllerResol));
  return result;
}

void ApplyStoreWrites(const std::vector<StoreWrite>& writes, platform::SettingsStore& store) {
  // The row's kind gives the stored kind: rates as floats, the rest as integers and booleans.
  for (const StoreWrite& w : writes)
    std::visit([&](auto value) { config::WriteStored(store, w.key, static_cast<double>(value)); },
               w.value);
}

}  // namespace zelt::connection
