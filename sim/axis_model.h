// One axis of the simulated controller: a motor shaft that turns with time, the step counter
// the controller keeps of it, the rate the axis holds, acceleration ramps, relative moves,
// manual moves and (Alpha only) tracking and the parked flag, over the axis's parameter memory.
//
// Time is injected: every member that depends on time takes `nowUs`, microseconds on the
// caller's monotonic clock, starting at 0 when the axis is made. Times must not go backwards;
// an earlier time counts as the latest one seen. Rates and velocities are microsteps per second
// in the shaft's sense; accelerations microsteps per second squared.
//
// Shaft and counter:
// - The shaft turns in the + sense for a positive rate, for tracking, for a positive MoveSteps
//   count and for the manual moves X, G and D; the − sense for the others. On the Alpha axis +
//   is the sky's sense: the hour angle grows, so tracking keeps a star still. On the Delta axis
//   + is north while the tube is on its normal side, south once it has gone over the pole.
// - The counter counts the shaft's whole steps against its sense, unless the direction byte
//   (memory 21) is 1, then with it. Writing the byte turns the sense of counting from then on;
//   the count itself does not jump.
//
// Motion rules:
// - The held rate: the tracking rate (memory 0..3) while tracking is on, a rate given by
//   SetRate, or 0; plus the guiding correction while D (+ correction-plus rate, memory 4..7) or
//   Q (− correction-minus rate, 8..11) is on. NominalRate ends the correction and goes back to
//   the tracking rate (0 when not tracking); StartTracking and StopTracking likewise.
// - Moves run on top of the held rate, so a tracking axis keeps tracking during a move and a
//   relative move counts from the sky, not from the ground. MoveSteps plans a trapezoid (or
//   triangle) from the move's current speed up to at most the fast pointing rate (memory
//   16..19) and down to 0, moving the shaft by exactly the count besides what the held rate
//   turns meanwhile. Manual moves X/W run at the fast and G/F at the slow pointing rate (12..15)
//   until StopOrder or NominalRate.
// - Every change of velocity (held rate or move) is a linear ramp at the acceleration of memory
//   byte 20.
// - Busy (StatusQuery not idle) while a move, a manual move or its stopping ramp runs. Holding
//   a rate is idle, a guiding correction and the ramp to a new held rate included.
// Speeds are read from the memory when an order starts a motion; writing the memory does not
// change a motion already running.
// Not thread-safe: one owner drives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/parameter_memory.h"

namespace zelt::sim {

enum class ManualMove { FastPlus, FastMinus, SlowPlus, SlowMinus, CorrectionPlus, CorrectionMinus };

class AxisModel {
 public:
  // A powered-up axis at counter 0 with the default memory; the Alpha axis (0) tracks.
  explicit AxisModel(int axis);

  // Restarts the axis as after power-up, at time `nowUs`: memory and counter as given, the
  // Alpha axis tracking unless parked, no motion running.
  void PowerUp(const Memory& memory, int32_t counter, bool parked, int64_t nowUs);

  int axis() const { return axis_; }
  const Memory& memory() const { return memory_; }
  // The memory for a change made at `nowUs` (the direction byte's new sense counts from then).
  Memory& EditMemory(int64_t nowUs);

  // The signed 32-bit counter (wrapping) and the same count unwrapped.
  int32_t Counter(int64_t nowUs);
  int64_t CounterSteps(int64_t nowUs);
  // +1 when the counter counts with the shaft's sense (direction byte 1), else −1.
  int CounterSense() const;
  // Whole steps the shaft has turned since power-up, + sense positive.
  int64_t Shaft(int64_t nowUs);
  double Velocity(int64_t nowUs);
  bool Busy(int64_t nowUs);
  // The rate the axis holds (guiding correction included) once any ramp to it is over.
  double HeldRate() const { return held_ + correction_; }

  bool Tracking() const { return tracking_; }
  bool Parked() const { return parked_; }

  // StartTracking: tracking at the guide rate, parked flag cleared. StopTracking: tracking
  // stopped, parked flag set. Both end a guiding correction.
  void StartTracking(int64_t nowUs);
  void StopTracking(int64_t nowUs);
  // NominalRate: ends any move or manual move (ramping) and the guiding correction, and holds
  // the tracking rate, or rest when not tracking.
  void ReturnToNominal(int64_t nowUs);
  // SetRate: the new held rate; a guiding correction stays on top of it.
  void SetRate(double rate, int64_t nowUs);
  void StartManualMove(ManualMove move, int64_t nowUs);
  // A relative move by `steps`. False (refused) when the fast pointing rate is 0.
  bool MoveSteps(int32_t steps, int64_t nowUs);
  // StopOrder: a running move or manual move ramps down; the held rate is kept.
  void Stop(int64_t nowUs);

 private:
  enum class Activity { Holding, Manual, Move, Stopping };
  struct Ramp {
    double acceleration;  // microsteps/s²
    double duration;      // seconds
  };
  // A distance in whole steps and a fraction 0 <= fraction < 1.
  struct Steps {
    int64_t whole = 0;
    double fraction = 0.0;
    void Add(double distance);
  };

  void Advance(int64_t nowUs);
  void SyncDirection();
  int64_t ShaftWhole() const;
  int64_t CountNow() const;
  void FinishPlan();
  void RampMoveTo(double velocity);
  double NominalRate() const;
  double MemoryRate(int addr) const;
  double Acceleration() const;

  int axis_;
  Memory memory_;
  bool tracking_ = false;
  bool parked_ = false;
  int64_t lastUs_ = 0;

  // The shaft's position is the sum of what the held rate and the moves turned.
  Steps heldTravel_;
  Steps moveTravel_;
  double held_ = 0.0;        // held rate without the correction
  double correction_ = 0.0;  // guiding correction on top of it
  double heldVelocity_ = 0.0;
  double moveVelocity_ = 0.0;

  // Counter = counterBase_ + sense_ × (shaft − shaftBase_), rebased when the sense changes.
  int sense_ = -1;
  int64_t counterBase_ = 0;
  int64_t shaftBase_ = 0;

  Activity activity_ = Activity::Holding;
  std::vector<Ramp> plan_;  // the move's ramps
  size_t nextRamp_ = 0;
  double rampElapsed_ = 0.0;  // seconds into plan_[nextRamp_]
  double cruise_ = 0.0;       // move velocity once the plan is done
  Steps moveTarget_;          // moveTravel_ at the end of a MoveSteps
};

}  // namespace zelt::sim
