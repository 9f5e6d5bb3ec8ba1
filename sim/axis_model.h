// One axis of the simulated controller: a step counter that moves with time, the rate it runs
// at, acceleration ramps, relative moves, manual moves and (Alpha only) tracking and the parked
// flag, over the axis's parameter memory.
//
// Time is injected: every member that depends on time takes `nowUs`, microseconds on the
// caller's monotonic clock, starting at 0 when the axis is made. Times must not go backwards;
// an earlier time counts as the latest one seen. Rates are microsteps per second, positive when
// the counter increases; accelerations microsteps per second squared.
//
// Motion rules:
// - The axis always runs at some velocity. When no move runs it holds its base rate: the
//   tracking rate (memory 0..3) while tracking is on, a rate given by SetRate, or 0.
// - Every change of velocity is a linear ramp at the acceleration of memory byte 20.
// - MoveSteps plans a trapezoid (or triangle) from the current velocity up to at most the fast
//   pointing rate and down to rest, ending with the counter moved by exactly the count; the axis
//   then returns at once to its base rate (a tracking rate is far below one ramp's step).
// - Manual moves ramp to their speed and hold it until Stop or ReturnToNominal. X, G and D
//   are the + sense (counter increasing), W, F and Q the − sense. X/W run at the fast
//   pointing rate and G/F at the slow pointing rate, replacing the base rate; D runs at the
//   base rate plus the correction-plus rate and Q at the base rate minus the correction-minus
//   rate, so that guiding pulses speed up or slow down tracking.
// - Busy (StatusQuery not idle) while a move, a manual move or a ramp runs; holding a base rate,
//   tracking included, is idle.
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
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }

  // The signed 32-bit counter (wrapping) and the unwrapped position in whole steps.
  int32_t Counter(int64_t nowUs);
  int64_t Position(int64_t nowUs);
  double Velocity(int64_t nowUs);
  bool Busy(int64_t nowUs);
  // The rate the axis holds when no move runs.
  double BaseRate() const { return baseRate_; }

  bool Tracking() const { return tracking_; }
  bool Parked() const { return parked_; }

  // StartTracking: tracking at the guide rate, parked flag cleared. StopTracking: tracking
  // stopped, parked flag set. Both apply at once unless a move runs, else when it ends.
  void StartTracking(int64_t nowUs);
  void StopTracking(int64_t nowUs);
  // NominalRate: ends any move (ramping) and returns to the tracking rate, or to rest when not
  // tracking.
  void ReturnToNominal(int64_t nowUs);
  // SetRate: the new base rate, applied at once unless a move runs, else when it ends.
  void SetRate(double rate, int64_t nowUs);
  void StartManualMove(ManualMove move, int64_t nowUs);
  // A relative move by `steps`. False (refused) when the fast pointing rate is 0.
  bool MoveSteps(int32_t steps, int64_t nowUs);
  // StopOrder: a running move or manual move ramps down to the base rate; nothing else changes.
  void Stop(int64_t nowUs);

 private:
  enum class Activity { Holding, Manual, Move, Stopping };
  struct Ramp {
    double acceleration;  // microsteps/s²
    double duration;      // seconds
  };

  void Advance(int64_t nowUs);
  void Integrate(double seconds, double acceleration);
  void FinishPlan();
  void RampTo(double velocity);
  // After a change of base rate: follow it unless a move runs.
  void ApplyBaseRate();
  double NominalRate() const;
  double MemoryRate(int addr) const;
  double Acceleration() const;

  int axis_;
  Memory memory_;
  bool tracking_ = false;
  bool parked_ = false;
  int64_t lastUs_ = 0;
  int64_t steps_ = 0;      // whole steps, unwrapped
  double fraction_ = 0.0;  // 0 <= fraction_ < 1
  double velocity_ = 0.0;
  double baseRate_ = 0.0;
  Activity activity_ = Activity::Holding;
  std::vector<Ramp> plan_;
  size_t nextRamp_ = 0;
  double rampElapsed_ = 0.0;  // seconds into plan_[nextRamp_]
  double cruise_ = 0.0;       // velocity held once the plan is done
  int64_t moveTarget_ = 0;    // position at the end of a move: whole steps and fraction
  double moveFraction_ = 0.0;
};

}  // namespace zelt::sim
