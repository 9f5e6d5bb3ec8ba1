/*
 * Answers orders for two AxisModel axes: RawOrder takes the status, stop and counter-byte queries
 * answered by one bare byte, FramedOrder the orders shared by both axes, and AlphaOrder the
 * tracking and Pec orders accepted only on axis 0. Framed replies start with the acknowledge byte
 * followed by any data, or are a lone refusal byte. FramedOrder, Snapshot and Pec call
 * UpdateRecording first, which turns an armed recording into a running one when the Alpha counter
 * reaches the next worm-turn boundary, and ends it, clearing the table, one turn later. changed_
 * is set by memory writes, parked-flag changes, table clears and PowerCycle; TakeChanged reads and
 * clears it.
 */
#include "sim/controller_model.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/numbers.h"

namespace zelt::sim {
namespace {

using link::kAcknowledge;
using link::kRefused;

// Rounds toward minus infinity: FloorDiv(−7, 4) is −7/4 = −1, less 1 because the remainder is
// nonzero and the signs differ, so −2.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t WormPhase(int64_t position) {
  // The phase within a worm turn lies in [0, kWormTurnSteps) even for negative positions.
  return position - FloorDiv(position, kWormTurnSteps) * kWormTurnSteps;
}

// args must hold four bytes from `first`, most significant first.
uint32_t BigEndianValue(const link::Arguments& a, size_t first) {
  return link::FromBigEndian32(std::span<const uint8_t, 4>(a.data() + first, 4));
}

bool IsTableWordStart(int addr) {
  return addr >= address::kPecTableFirst && addr < address::kPecTableLast &&
         (addr - address::kPecTableFirst) % 2 == 0;
}

// +1 when the Alpha counter counts up under the rate the axis holds, else -1.
int TrackingCounterSense(const AxisModel& alpha) {
  return alpha.CounterSense() * (alpha.HeldRate() < 0 ? -1 : 1);
}

std::optional<ManualMove> ManualMoveOf(uint8_t order) {
  switch (order) {
    case link::ManualMoveX:
      return ManualMove::FastPlus;
    case link::ManualMoveW:
      return ManualMove::FastMinus;
    case link::ManualMoveG:
      return ManualMove::SlowPlus;
    case link::ManualMoveF:
      return ManualMove::SlowMinus;
    case link::ManualMoveD:
      return ManualMove::CorrectionPlus;
    case link::ManualMoveQ:
      return ManualMove::CorrectionMinus;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string VersionField(std::string_view text) {
  // Always exactly kVersionSize characters: longer text keeps its last ones, shorter text is
  // padded with spaces on the left.
  if (text.size() >= kVersionSize) return std::string(text.substr(text.size() - kVersionSize));
  return std::string(kVersionSize - text.size(), ' ') + std::string(text);
}

ControllerModel::ControllerModel(std::string_view versionText)
    : version_(VersionField(versionText)) {}

void ControllerModel::Restore(const SavedState& state, int64_t nowUs) {
  // Both axes get the same parked flag; AxisModel only heeds it on axis 0.
  for (int axis = 0; axis < 2; ++axis)
    axes_[axis].PowerUp(state.memory[axis], state.counters[axis], state.parked, nowUs);
  recordingArmed_ = recording_ = false;
}

void ControllerModel::PowerCycle(int64_t nowUs) {
  SavedState state = Snapshot(nowUs);
  // A power cycle keeps the memory and the parked flag but zeroes both counters.
  state.counters = {0, 0};
  Restore(state, nowUs);
  changed_ = true;
}

SavedState ControllerModel::Snapshot(int64_t nowUs) {
  UpdateRecording(nowUs);
  SavedState state;
  for (int axis = 0; axis < 2; ++axis) {
    state.memory[axis] = axes_[axis].memory();
    state.counters[axis] = axes_[axis].Counter(nowUs);
  }
  state.parked = axes_[0].Parked();
  return state;
}

bool ControllerModel::TakeChanged() {
  return std::exchange(changed_, false);
}

uint8_t ControllerModel::RawOrder(int axis, uint8_t order, int64_t nowUs) {
  AxisModel& a = axes_[axis];
  if (order == link::StatusQuery) return a.Busy(nowUs) ? 0 : 1;
  if (order == link::StopOrder) {
    a.Stop(nowUs);
    return kAcknowledge;
  }
  if (order >= link::CounterByteQuery && order <= link::CounterByteQuery + 3) {
    const auto counter = static_cast<uint32_t>(a.Counter(nowUs));
    // CounterByteQuery + k returns byte k counted from the low end: for counter 0x12345678, +1
    // gives 0x56.
    return static_cast<uint8_t>(counter >> (8 * (order - link::CounterByteQuery)));
  }
  return kRefused;
}

std::vector<uint8_t> ControllerModel::FramedOrder(int axis, uint8_t order,
                                                  const link::Arguments& args, int64_t nowUs) {
  AxisModel& a = axes_[axis];
  UpdateRecording(nowUs);
  std::vector<uint8_t> reply{kAcknowledge};
  if (const auto move = ManualMoveOf(order)) {
    a.StartManualMove(*move, nowUs);
    return reply;
  }
  switch (order) {
    case link::VersionQuery:
      reply.insert(reply.end(), version_.begin(), version_.end());
      return reply;
    case link::ParameterBlockQuery:
      reply.insert(reply.end(), a.memory().begin(),
                   a.memory().begin() + address::kParameterBlockSize);
      return reply;
    case link::MemoryByteQuery:
      reply.push_back(a.memory()[args[0]]);
      return reply;
    case link::MemoryByteWrite: {
      Memory& memory = a.EditMemory(nowUs);
      memory[args[0]] = args[1];
      // A table word travels as one order addressed to its low byte: the high byte belongs at
      // the next address. A byte written alone touches only its own address.
      if (axis == link::kAlphaAxis && IsTableWordStart(args[0])) memory[args[0] + 1] = args[2];
      changed_ = true;
      return reply;
    }
    case link::MemoryLongWrite:
      // Refuses any address where four bytes would run past the memory.
      if (args[0] > kMemorySize - 4) return {kRefused};
      WriteLong(a.EditMemory(nowUs), args[0], BigEndianValue(args, 1));
      changed_ = true;
      return reply;
    case link::MoveSteps: {
      const std::array<uint8_t, 4> count{args[0], args[1], args[2], args[3]};
      if (!a.MoveSteps(link::DecodeStepCount(count), nowUs)) return {kRefused};
      return reply;
    }
    case link::SetRate: {
      const double rate = RateOfTimer(BigEndianValue(args, 0));
      // args[4] picks the sign: nonzero keeps the rate positive.
      a.SetRate(args[4] != 0 ? rate : -rate, nowUs);
      return reply;
    }
    case link::NominalRate:
      a.ReturnToNominal(nowUs);
      return reply;
    default:
      break;
  }
  // Orders still unhandled are Alpha-only; on the other axis they are refused.
  if (axis != link::kAlphaAxis) return {kRefused};
  return AlphaOrder(order, nowUs);
}

std::vector<uint8_t> ControllerModel::AlphaOrder(uint8_t order, int64_t nowUs) {
  AxisModel& alpha = axes_[0];
  switch (order) {
    case link::TrackingStateQuery:
      return TrackingState(nowUs);
    case link::StartTracking:
      // changed_ is set only when the parked flag actually flips.
      changed_ = changed_ || alpha.Parked();
      alpha.StartTracking(nowUs);
      return {kAcknowledge};
    case link::StopTracking:
      changed_ = changed_ || !alpha.Parked();
      alpha.StopTracking(nowUs);
      return {kAcknowledge};
    case link::PecErase:
      ClearPecTable(nowUs);
      recordingArmed_ = recording_ = false;
      return {kAcknowledge};
    case link::PecRecord: {
      const int64_t position = alpha.CounterSteps(nowUs);
      recordSense_ = TrackingCounterSense(alpha);
      // Counting up, the start is the next turn boundary strictly above the position; counting
      // down, strictly below, hence the step back when the position sits on a boundary. With a
      // turn of 1000 steps, position 2500 gives start 3000 and end 4000 up, start 2000 and end
      // 1000 down.
      const int64_t turn = FloorDiv(position, kWormTurnSteps) + (recordSense_ > 0 ? 1 : 0);
      recordStart_ = turn * kWormTurnSteps;
      if (recordSense_ < 0 && recordStart_ == position) recordStart_ -= kWormTurnSteps;
      recordEnd_ = recordStart_ + recordSense_ * kWormTurnSteps;
      recordingArmed_ = true;
      recording_ = false;
      return {kAcknowledge};
    }
    default:
      return {kRefused};
  }
}

PecStatus ControllerModel::Pec(int64_t nowUs) {
  UpdateRecording(nowUs);
  // An armed or running recording outranks the switch byte in the reported status.
  if (recordingArmed_) return PecStatus::Armed;
  if (recording_) return PecStatus::Recording;
  return axes_[0].memory()[address::kPecSwitch] == 1 ? PecStatus::On : PecStatus::Off;
}

std::vector<uint8_t> ControllerModel::TrackingState(int64_t nowUs) {
  AxisModel& alpha = axes_[0];
  const double speed = std::fabs(alpha.Velocity(nowUs));
  uint32_t fixedTimer = 0;
  if (speed > 0) {
    // Timer value for the present speed, scaled by 256, saturated at 0xFFFFFFFF; it stays 0 at
    // rest.
    const double timer = link::kTimerClock / speed * 256.0;
    fixedTimer = timer >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(Round(timer));
  }
  const auto phase = static_cast<uint32_t>(WormPhase(alpha.CounterSteps(nowUs)));
  const uint32_t entrySteps = kWormTurnSteps / kPecTableEntries;
  const uint32_t entry = phase / entrySteps;
  // The next entry is the one the phase reaches next under tracking: above when the counter
  // counts up, below (or the current one's start when past it) when it counts down.
  uint32_t next = (entry + 1) * entrySteps % kWormTurnSteps;
  // Counting down: mid-entry, the next is the current entry's start; exactly on a start, the
  // previous entry's start, wrapping from entry 0 to the last.
  if (TrackingCounterSense(alpha) < 0)
    next = phase > entry * entrySteps
               ? entry * entrySteps
               : (entry + kPecTableEntries - 1) % kPecTableEntries * entrySteps;
  const uint32_t nextHalf = next / 2;
  const PecStatus pec = Pec(nowUs);
  // Reply: acknowledge, timer (4 bytes, high first), entry, phase (2 bytes), half of the next
  // position (2 bytes), Pec status, parked flag.
  return {kAcknowledge,
          static_cast<uint8_t>(fixedTimer >> 24),
          static_cast<uint8_t>(fixedTimer >> 16),
          static_cast<uint8_t>(fixedTimer >> 8),
          static_cast<uint8_t>(fixedTimer),
          static_cast<uint8_t>(entry),
          static_cast<uint8_t>(phase >> 8),
          static_cast<uint8_t>(phase),
          static_cast<uint8_t>(nextHalf >> 8),
          static_cast<uint8_t>(nextHalf),
          static_cast<uint8_t>(pec),
          static_cast<uint8_t>(alpha.Parked() ? 1 : 0)};
}

void ControllerModel::UpdateRecording(int64_t nowUs) {
  if (!recordingArmed_ && !recording_) return;
  const int64_t position = axes_[0].CounterSteps(nowUs);
  const auto reached = [&](int64_t mark) {
    return recordSense_ > 0 ? position >= mark : position <= mark;
  };
  // Both marks are checked in one call, so an update that jumps past both starts and ends the
  // recording together.
  if (recordingArmed_ && reached(recordStart_)) {
    recordingArmed_ = false;
    recording_ = true;
  }
  if (recording_ && reached(recordEnd_)) {
    recording_ = false;
    ClearPecTable(nowUs);
  }
}

void ControllerModel::ClearPecTable(int64_t nowUs) {
  Memory& memory = axes_[0].EditMemory(nowUs);
  // The table's last address is included, hence the +1 on the exclusive fill end.
  std::fill(memory.begin() + address::kPecTableFirst, memory.begin() + address::kPecTableLast + 1,
            uint8_t{0});
  changed_ = true;
}

}  // namespace zelt::sim
