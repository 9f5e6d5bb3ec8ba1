// The simulator's persistent state file: both axes' parameter memories, their counters and the
// parked flag, as text:
//   zelt32-sim state 1
//   parked 0|1
//   counter0 <decimal>      counter1 <decimal>    (one per line)
//   memory0 <512 hex digits> memory1 <512 hex digits>  (one per line, address 0 first)
// Every key must appear exactly once. Files are replaced atomically (written beside, then
// renamed), so a reader never sees half a file.
#pragma once

#include <optional>
#include <string>

#include "sim/controller_model.h"

namespace zelt::sim {

// The saved state, or nothing when the file does not exist. A file that cannot be read or does
// not hold a complete state raises DriverError naming the file and the fault.
std::optional<SavedState> LoadState(const std::string& path);

// Raises DriverError when the file cannot be written.
void SaveState(const std::string& path, const SavedState& state);

std::string StateText(const SavedState& state);

// The mount at `nowUs`, for the tools that judge the driver against it:
//   zelt32-sim truth 1
//   time <us>  counter0 <n>  counter1 <n>  velocity0 <microsteps/s>  velocity1 <...>
//   busy0 0|1  busy1 0|1  parked 0|1          (one "key value" a line)
std::string TruthText(ControllerModel& model, int64_t nowUs);
// Raises DriverError (without the file name) when `text` is not a complete state.
SavedState ParseStateText(const std::string& text);

}  // namespace zelt::sim
