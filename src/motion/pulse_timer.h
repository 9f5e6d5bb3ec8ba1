// PulseTimer: the high-resolution timer that ends one axis's guiding pulse. Its first tick,
// on the timer's own worker thread, disables the timer, stops the axes it is set for and ends
// the pulse. Resolution 50 ms; the interval is the pulse's duration.
//
// Threads: StartPulse on the host's thread; IsPulse from any thread; the tick on the worker.
// IsPulse stays true from StartPulse until the tick that ends that pulse (also when the stop
// fails); a tick still finishing the previous pulse when a new one starts does not end it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "timing/hires_timer.h"

namespace zelt::motion {

class PulseTimer : public timing::HiResTimer {
 public:
  // Called on the worker at the end of a pulse with (StopOrderAlpha, StopOrderDecli); its
  // errors are dropped by the worker once the pulse is ended.
  using StopAxes = std::function<void(bool stopAlpha, bool stopDelta)>;

  static constexpr int32_t kResolutionMs = 50;

  PulseTimer(platform::MainThread& mainThread, platform::HiResBackend& backend, bool stopOrderAlpha,
             bool stopOrderDecli, StopAxes stopAxes);
  ~PulseTimer() override;

  const bool StopOrderAlpha;
  const bool StopOrderDecli;

  // A pulse of this timer is running.
  bool IsPulse() const { return pulse_.load() != 0; }

  // Ends the current pulse's timing (if any) and times a new one: the stop comes `duration`
  // (> 0) from now, to the microsecond where the timer backend allows (the interval is the
  // duration in whole milliseconds, at least 1). Raises EHiResTimer when the timer cannot
  // start; IsPulse is then false.
  void StartPulse(std::chrono::microseconds duration);

 private:
  void Tick();

  const StopAxes stopAxes_;
  // The running pulse's number, 0 when none runs. A tick reads it before it disables the timer,
  // and clears it only if no newer pulse replaced it.
  std::atomic<uint64_t> pulse_{0};
  uint64_t lastPulse_ = 0;  // host thread only
};

}  // namespace zelt::motion
