// Connection start-up: the settings meet the controller's parameter memory. For each axis the
// 48-byte block (ParameterBlockQuery) gives the five rates, the acceleration, the direction and
// the resolution; where the controller differs from the settings, the settings record and the
// settings store take the controller's value. The controller is the reference because it is
// what actually drives the motors. Pure functions except ApplyStoreWrites; host thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/settings_records.h"
#include "config/settings_table.h"
#include "link/replies.h"
#include "platform/settings_store.h"

namespace zelt::connection {

// One value for the settings store: a float (rates), an integer (acceleration, resolution) or
// a boolean (direction).
struct StoreWrite {
  config::Setting key;
  std::variant<double, int32_t, bool> value;
  bool operator==(const StoreWrite&) const = default;
};

struct AxisReconciliation {
  std::vector<StoreWrite> writes;     // in order, for ApplyStoreWrites
  std::vector<std::string> logLines;  // for place "InitCodeurs"
  bool resolutionChanged = false;     // the derived backlash step counts must be recomputed
};

// Reconciles axis `axis` (0 Alpha, 1 Delta) of `speeds` with its block, `block` being nothing
// when the controller did not acknowledge the query (then nothing changes).
//  - Rates (guide, correction plus, correction minus, slow and fast pointing, timer values at
//    addresses 0, 4, 8, 12, 16, least significant byte first): a timer T that is not 0 gives
//    the rate 80000000 / T microsteps per second, taken when it differs; logged as
//    "<name>=<record rate> / <controller rate>" ("%1.3f"). A timer of 0 is skipped unlogged.
//  - Acceleration (address 20): taken when it differs; "Accel_AD= <record> / <controller>".
//  - Direction (address 21, inverse when 1): taken when it differs;
//    "DIR_AD = <record> / <controller>", true written -1 and false 0.
//  - Resolution ((256 x address 37 + address 38) x 25600 microsteps per turn): taken when it
//    differs and is above 0; "Resol_AD= <record> / <controller>".
// The record values logged are those after the update. V_Sideral_AD, the rate the return to
// sidereal restores and the solar and lunar rates scale, follows V_Guidage_AD when the
// controller's guide rate is taken: left at the stored value (1 microstep/s in a fresh store)
// it would make those operations all but stop the mount.
AxisReconciliation ReconcileAxis(int axis, const std::optional<link::ParameterBlock>& block,
                                 SpeedRecord& speeds);

// Writes the values to an open store, in order, by their rows' kinds (rates as floats, the rest
// as integers and booleans). Raises what the store raises.
void ApplyStoreWrites(const std::vector<StoreWrite>& writes, platform::SettingsStore& store);

}  // namespace zelt::connection
