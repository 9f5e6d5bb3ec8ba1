// The simulated controller: two axes (address 0xE0 Alpha, 0xE1 Delta) that execute the order
// catalogue, the firmware version text, and the controller's own periodic-error-correction
// (PEC) recording on the Alpha axis.
//
// Time is injected as in AxisModel (microseconds, non-decreasing). Not thread-safe.
//
// Replies: a raw order gets one byte; a framed order gets the acknowledge byte 6 followed by
// its data bytes, or the refusal byte 21 alone for an order the axis does not know or cannot
// run (tracking, PEC and TrackingStateQuery exist on the Alpha axis only; a MemoryLongWrite
// past the end of the memory; a MoveSteps with a fast pointing rate of 0).
//
// TrackingStateQuery data bytes:
//   1..4  the Alpha axis's current speed as a timer value in 24.8 fixed point: bytes 1..3 the
//         whole part N, most significant first, byte 4 the 1/256 fraction, so that the speed is
//         80000000 × 256 / (N × 256 + byte 4) microsteps/s; 0 when at rest, all 0xFF below
//         about 4.8 microsteps/s;
//   5     the PEC table entry (0..99) of the worm phase;
//   6..7  the worm phase 0..25599, most significant first: the worm turns once every 25600
//         microsteps (motor on the worm), and the phase is the Alpha counter modulo 25600, so
//         under tracking it runs down unless the direction byte is 1;
//   8..9  half the phase at which the next table entry starts, the next one the phase reaches
//         in the sense it runs under the held rate;
//   10    PEC status: 0 off, 1 on (memory 47 is 1), 2 recording armed and waiting for the phase
//         to pass 0, 3 recording;
//   11    1 when parked (set by StopTracking, cleared by StartTracking).
// PecRecord arms a recording that starts when the phase next passes 0 in the sense it runs
// under the held rate and lasts one worm turn; the simulated mount has no periodic error, so
// the recorded table is all zeros. PecErase zeroes the table and cancels a recording. The
// simulated axis does not play the table back.
//
// Memory orders: ParameterBlockQuery gives bytes 0..47, MemoryByteQuery any byte 0..255,
// MemoryByteWrite writes its value at its address and, on the Alpha axis at the low byte of a
// PEC table word (odd addresses 49..247), its third argument at the next address;
// MemoryLongWrite stores its big-endian value least significant byte first at 0..252.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/orders.h"
#include "sim/axis_model.h"
#include "sim/parameter_memory.h"

namespace zelt::sim {

inline constexpr size_t kVersionSize = 14;
inline constexpr std::string_view kDefaultVersionText = "ZELT32 V1.2.10";
inline constexpr int64_t kWormTurnSteps = 25600;
inline constexpr int kPecTableEntries = 100;

// The 14 version bytes for `text`: right-aligned with blanks in front, and only the last 14
// bytes of a longer text, since readers parse the version number at its end.
std::string VersionField(std::string_view text);

// What survives a restart: both memories, both counters and the parked flag.
struct SavedState {
  std::array<Memory, 2> memory{};
  std::array<int32_t, 2> counters{};
  bool parked = false;
};

enum class PecStatus : uint8_t { Off = 0, On = 1, Armed = 2, Recording = 3 };

class ControllerModel {
 public:
  explicit ControllerModel(std::string_view versionText = kDefaultVersionText);

  AxisModel& Axis(int axis) { return axes_[axis]; }

  // Powers up both axes from a saved state at `nowUs`.
  void Restore(const SavedState& state, int64_t nowUs);
  SavedState Snapshot(int64_t nowUs);
  // A restart of the controller at `nowUs` (power lost and back): the parameter memories and
  // the parked flag survive, the step counters start again from 0, moves and manual moves are
  // gone, and Alpha tracks at its guide rate unless parked.
  void PowerCycle(int64_t nowUs);

  // `axis` is 0 or 1; `order` a raw order byte (>= 0xF0).
  uint8_t RawOrder(int axis, uint8_t order, int64_t nowUs);
  std::vector<uint8_t> FramedOrder(int axis, uint8_t order, const link::Arguments& arguments,
                                   int64_t nowUs);

  // True once after each change of what SavedState holds, besides the counters' motion.
  bool TakeChanged();

  PecStatus Pec(int64_t nowUs);

 private:
  std::vector<uint8_t> AlphaOrder(uint8_t order, int64_t nowUs);
  std::vector<uint8_t> TrackingState(int64_t nowUs);
  void UpdateRecording(int64_t nowUs);
  void ClearPecTable(int64_t nowUs);

  std::string version_;
  std::array<AxisModel, 2> axes_{AxisModel(0), AxisModel(1)};
  bool changed_ = false;
  bool recordingArmed_ = false;
  bool recording_ = false;
  int64_t recordStart_ = 0;  // Alpha positions where the recording starts and ends
  int64_t recordEnd_ = 0;
  int recordSense_ = 1;
};

}  // namespace zelt::sim
