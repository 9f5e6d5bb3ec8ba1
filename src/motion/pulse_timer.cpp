#include "motion/pulse_timer.h"

#include <algorithm>
#include <utility>

namespace zelt::motion {

PulseTimer::PulseTimer(platform::MainThread& mainThread, platform::HiResBackend& backend,
                       bool stopOrderAlpha, bool stopOrderDecli, StopAxes stopAxes)
    : HiResTimer(mainThread, backend),
      StopOrderAlpha(stopOrderAlpha),
      StopOrderDecli(stopOrderDecli),
      stopAxes_(std::move(stopAxes)) {
  SetResolution(kResolutionMs);
  SetOnTimer([this](timing::HiResTimer&) { Tick(); });
}

PulseTimer::~PulseTimer() {
  Shutdown();
}

void PulseTimer::StartPulse(std::chrono::microseconds duration) {
  // Disabling first makes a pulse that replaces a running one start a full period, even with
  // the same duration. It also waits for a tick that is still running, unless that tick has
  // already disabled the timer itself; such a tick has read the old pulse number already and
  // so leaves the new one alone.
  SetEnabled(false);
  pulse_.store(++lastPulse_);
  try {
    const int64_t us = std::max<int64_t>(1, duration.count());
    SetInterval(static_cast<int32_t>(std::max<int64_t>(1, (us + 500) / 1000)));
    SetFirstTick(us);
    SetEnabled(true);
  } catch (...) {
    pulse_.store(0);
    throw;
  }
}

void PulseTimer::Tick() {
  uint64_t pulse = pulse_.load();
  SetEnabled(false);
  struct EndPulse {
    std::atomic<uint64_t>& current;
    uint64_t& pulse;
    ~EndPulse() { current.compare_exchange_strong(pulse, 0); }
  } end{pulse_, pulse};
  stopAxes_(StopOrderAlpha, StopOrderDecli);
}

}  // namespace zelt::motion
