#include "connection/parameter_reconciliation.h"

#include <array>
#include <type_traits>

#include "common/format.h"
#include "link/memory_map.h"
#include "link/orders.h"

namespace zelt::connection {
namespace {

using link::kAccelAddress;
using link::kDirectionAddress;

struct RateField {
  const char* name;
  double SpeedRecord::*field;
  size_t address;
};

struct AxisFields {
  std::array<RateField, 5> rates;
  const char* accelName;
  int32_t SpeedRecord::*accel;
  const char* dirName;
  bool SpeedRecord::*dir;
  const char* resolName;
  int32_t SpeedRecord::*resol;
};

constexpr AxisFields kAlpha{{{{"V_Guidage_AD", &SpeedRecord::V_Guidage_AD, 0},
                              {"V_Corr_P_AD", &SpeedRecord::V_Corr_P_AD, 4},
                              {"V_Corr_M_AD", &SpeedRecord::V_Corr_M_AD, 8},
                              {"V_Point_L_AD", &SpeedRecord::V_Point_L_AD, 12},
                              {"V_Point_R_AD", &SpeedRecord::V_Point_R_AD, 16}}},
                            "Accel_AD",
                            &SpeedRecord::Accel_AD,
                            "DIR_AD",
                            &SpeedRecord::DIR_AD,
                            "Resol_AD",
                            &SpeedRecord::Resol_AD};

constexpr AxisFields kDelta{{{{"V_Guidage_DEC", &SpeedRecord::V_Guidage_DEC, 0},
                              {"V_Corr_P_DEC", &SpeedRecord::V_Corr_P_DEC, 4},
                              {"V_Corr_M_DEC", &SpeedRecord::V_Corr_M_DEC, 8},
                              {"V_Point_L_DEC", &SpeedRecord::V_Point_L_DEC, 12},
                              {"V_Point_R_DEC", &SpeedRecord::V_Point_R_DEC, 16}}},
                            "Accel_DEC",
                            &SpeedRecord::Accel_DEC,
                            "DIR_DEC",
                            &SpeedRecord::DIR_DEC,
                            "Resol_DEC",
                            &SpeedRecord::Resol_DEC};

const char* FlagText(bool value) {
  return value ? "-1" : "0";
}

}  // namespace

AxisReconciliation ReconcileAxis(int axis, const std::optional<link::ParameterBlock>& block,
                                 SpeedRecord& speeds) {
  AxisReconciliation result;
  if (!block) return result;
  const AxisFields& f = axis == 0 ? kAlpha : kDelta;

  for (const RateField& rate : f.rates) {
    const uint32_t timer = block->StoredLong(rate.address);
    if (timer == 0) continue;
    const double controllerRate = link::kTimerClock / timer;
    if (controllerRate != speeds.*rate.field) {
      speeds.*rate.field = controllerRate;
      result.writes.push_back({rate.name, controllerRate});
      // The sidereal rate is the guide rate the mount tracks at from now on: the return to
      // sidereal and the solar and lunar rates start from it.
      if (rate.field == &SpeedRecord::V_Guidage_AD) speeds.V_Sideral_AD = controllerRate;
    }
    result.logLines.push_back(
        Format(std::string(rate.name) + "=%1.3f / %1.3f", speeds.*rate.field, controllerRate));
  }

  const int32_t accel = block->bytes[kAccelAddress];
  if (accel != speeds.*f.accel) {
    speeds.*f.accel = accel;
    result.writes.push_back({f.accelName, accel});
  }
  result.logLines.push_back(Format(std::string(f.accelName) + "= %d / %d", speeds.*f.accel, accel));

  const bool dir = block->bytes[kDirectionAddress] == 1;
  if (dir != speeds.*f.dir) {
    speeds.*f.dir = dir;
    result.writes.push_back({f.dirName, dir});
  }
  result.logLines.push_back(std::string(f.dirName) + " = " + FlagText(speeds.*f.dir) + " / " +
                            FlagText(dir));

  // At most 65535 x 25600, within an int32.
  const int32_t resol = static_cast<int32_t>(link::ResolutionFromBytes(
      block->bytes[link::kResolHighAddress], block->bytes[link::kResolLowAddress]));
  if (resol != speeds.*f.resol && resol > 0) {
    speeds.*f.resol = resol;
    result.writes.push_back({f.resolName, resol});
    result.resolutionChanged = true;
  }
  result.logLines.push_back(Format(std::string(f.resolName) + "= %d / %d", speeds.*f.resol, resol));
  return result;
}

void ApplyStoreWrites(const std::vector<StoreWrite>& writes, platform::SettingsStore& store) {
  for (const StoreWrite& w : writes) {
    std::visit(
        [&](auto value) {
          using T = decltype(value);
          if constexpr (std::is_same_v<T, double>) {
            store.WriteFloat(w.name, value);
          } else if constexpr (std::is_same_v<T, bool>) {
            store.WriteBool(w.name, value);
          } else {
            store.WriteInteger(w.name, value);
          }
        },
        w.value);
  }
}

}  // namespace zelt::connection
