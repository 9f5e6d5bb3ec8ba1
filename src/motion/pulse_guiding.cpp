#include "motion/pulse_guiding.h"

#include <memory>

#include "common/error.h"
#include "host/driver_state.h"
#include "motion/manual_moves.h"
#include "motion/pulse_timer.h"
#include "platform/clock.h"

namespace zelt::motion {
namespace {

uint8_t AlphaDirection(uint16_t sense) {
  return sense == 0 ? 2 : 3;
}

uint8_t DeltaDirection(uint16_t sense) {
  return sense == 0 ? 0 : 1;
}

std::unique_ptr<TTimerPulse> MakePulseTimer(DriverState& state, bool alpha) {
  return std::make_unique<TTimerPulse>(
      state.mainThread, state.hiResBackend, alpha, !alpha,
      [&state](bool stopAlpha, bool stopDelta) {
        state.log.Guard("TTimerPulse", [&] { STOPTelescope(state, stopAlpha, stopDelta); });
      });
}

// One asynchronous pulse. A move whose end cannot be timed is stopped at once: left alone it
// would run at the correction speed until the next stop.
void StartPulse(DriverState& state, TTimerPulse* timer, uint8_t direction, uint16_t durationMs) {
  if (timer == nullptr) Raise(kNoPulseTimerText);
  MoveTelescope(state, direction, kCorrectionSpeed, false);
  try {
    timer->StartPulse(durationMs);
  } catch (...) {
    STOPTelescope(state, timer->StopOrderAlpha, timer->StopOrderDecli);
    throw;
  }
}

}  // namespace

void CreatePulseTimers(DriverState& state) {
  if (!state.alphaPulseTimer) state.alphaPulseTimer = MakePulseTimer(state, true);
  if (!state.deltaPulseTimer) state.deltaPulseTimer = MakePulseTimer(state, false);
}

void FreePulseTimers(DriverState& state) {
  state.alphaPulseTimer.reset();
  state.deltaPulseTimer.reset();
}

bool PulseGuideAscom(DriverState& state, uint16_t alphaSense, uint16_t deltaSense, uint16_t alphaMs,
                     uint16_t deltaMs) {
  try {
    if (alphaMs != 0)
      StartPulse(state, state.alphaPulseTimer.get(), AlphaDirection(alphaSense), alphaMs);
    if (deltaMs != 0)
      StartPulse(state, state.deltaPulseTimer.get(), DeltaDirection(deltaSense), deltaMs);
  } catch (...) {
    state.log.LogException("PulseGuideAscomDevice_DLL");
    return false;
  }
  return true;
}

bool PulseGuide(DriverState& state, uint16_t alphaSense, uint16_t deltaSense, uint16_t alphaMs,
                uint16_t deltaMs) {
  if (alphaMs == 0 && deltaMs == 0) return true;
  if (alphaMs != 0) MoveTelescope(state, AlphaDirection(alphaSense), kCorrectionSpeed, false);
  if (deltaMs != 0) MoveTelescope(state, DeltaDirection(deltaSense), kCorrectionSpeed, false);
  platform::Clock& clock = state.clock;
  if (deltaMs < alphaMs) {
    if (deltaMs != 0) {
      clock.Sleep(deltaMs);
      STOPTelescope(state, false, true);
    }
    clock.Sleep(alphaMs - deltaMs);
    STOPTelescope(state, true, false);
  } else {
    if (alphaMs != 0) {
      clock.Sleep(alphaMs);
      STOPTelescope(state, true, false);
    }
    clock.Sleep(deltaMs - alphaMs);
    STOPTelescope(state, false, true);
  }
  return true;
}

bool IsPulseGuiding(DriverState& state) {
  const bool alpha = state.alphaPulseTimer && state.alphaPulseTimer->IsPulse();
  const bool delta = state.deltaPulseTimer && state.deltaPulseTimer->IsPulse();
  return alpha || delta;
}

}  // namespace zelt::motion
