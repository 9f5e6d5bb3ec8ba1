#include "motion/pulse_guiding.h"

#include "diag/log.h"
#include "motion/axis_control.h"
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

}  // namespace

PulseGuiding::PulseGuiding(AxisControl& axes, Log& log, platform::Clock& clock,
                           platform::MainThread& mainThread, platform::HiResBackend& backend)
    : axes_(axes), log_(log), clock_(clock), mainThread_(mainThread), backend_(backend) {}

PulseGuiding::~PulseGuiding() = default;

std::unique_ptr<TTimerPulse> PulseGuiding::MakeTimer(bool alpha) {
  return std::make_unique<TTimerPulse>(
      mainThread_, backend_, alpha, !alpha, [this](bool stopAlpha, bool stopDelta) {
        log_.Guard("TTimerPulse", [&] { axes_.STOPTelescope(stopAlpha, stopDelta); });
      });
}

void PulseGuiding::CreateTimers() {
  if (!alphaTimer_) alphaTimer_ = MakeTimer(true);
  if (!deltaTimer_) deltaTimer_ = MakeTimer(false);
}

void PulseGuiding::FreeTimers() {
  alphaTimer_.reset();
  deltaTimer_.reset();
}

// One asynchronous pulse. A move whose end cannot be timed is stopped at once: left alone it
// would run at the correction speed until the next stop.
void PulseGuiding::StartPulse(TTimerPulse* timer, uint8_t direction, uint16_t durationMs) {
  if (timer == nullptr) Raise(kNoPulseTimerText);
  axes_.MoveTelescope(direction, kCorrectionSpeed, false);
  try {
    timer->StartPulse(durationMs);
  } catch (...) {
    axes_.STOPTelescope(timer->StopOrderAlpha, timer->StopOrderDecli);
    throw;
  }
}

bool PulseGuiding::PulseGuideAscom(uint16_t alphaSense, uint16_t deltaSense, uint16_t alphaMs,
                                   uint16_t deltaMs) {
  try {
    if (alphaMs != 0) StartPulse(alphaTimer_.get(), AlphaDirection(alphaSense), alphaMs);
    if (deltaMs != 0) StartPulse(deltaTimer_.get(), DeltaDirection(deltaSense), deltaMs);
  } catch (...) {
    log_.LogException("PulseGuideAscomDevice_DLL");
    return false;
  }
  return true;
}

void PulseGuiding::PulseGuide(uint16_t alphaSense, uint16_t deltaSense, uint16_t alphaMs,
                              uint16_t deltaMs) {
  if (alphaMs == 0 && deltaMs == 0) return;
  if (alphaMs != 0) axes_.MoveTelescope(AlphaDirection(alphaSense), kCorrectionSpeed, false);
  if (deltaMs != 0) axes_.MoveTelescope(DeltaDirection(deltaSense), kCorrectionSpeed, false);
  if (deltaMs < alphaMs) {
    if (deltaMs != 0) {
      clock_.Sleep(deltaMs);
      axes_.STOPTelescope(false, true);
    }
    clock_.Sleep(alphaMs - deltaMs);
    axes_.STOPTelescope(true, false);
  } else {
    if (alphaMs != 0) {
      clock_.Sleep(alphaMs);
      axes_.STOPTelescope(true, false);
    }
    clock_.Sleep(deltaMs - alphaMs);
    axes_.STOPTelescope(false, true);
  }
}

bool PulseGuiding::IsPulseGuiding() const {
  const bool alpha = alphaTimer_ && alphaTimer_->IsPulse();
  const bool delta = deltaTimer_ && deltaTimer_->IsPulse();
  return alpha || delta;
}

}  // namespace zelt::motion
