#include "motion/pulse_guiding.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "common/error.h"
#include "common/numbers.h"
#include "diag/log.h"
#include "link/port_exchange.h"
#include "link/port_lock.h"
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

int64_t PulseGuiding::MoveStarted(uint8_t direction) {
  const int64_t asked = clock_.PerformanceCounter();
  axes_.StartManualMove(direction, kCorrectionSpeed, false);
  const int64_t written = axes_.LastOrderWriteCounter();
  // A move dropped before anything went out is timed from now.
  return written >= asked ? written : clock_.PerformanceCounter();
}

int64_t PulseGuiding::UsLeft(int64_t start, uint16_t durationMs) const {
  const double elapsedUs =
      static_cast<double>(clock_.PerformanceCounter() - start) * log_.CounterScale();
  return std::max<int64_t>(0, int64_t{durationMs} * 1000 - Round(elapsedUs));
}

int64_t PulseGuiding::MsLeft(int64_t start, uint16_t durationMs) const {
  return (UsLeft(start, durationMs) + 500) / 1000;
}

PulseGuiding::PulseGuiding(AxisControl& axes, link::PortExchange& exchange, Log& log,
                           platform::Clock& clock, platform::MainThread& mainThread,
                           platform::HiResBackend& backend)
    : axes_(axes),
      exchange_(exchange),
      log_(log),
      clock_(clock),
      mainThread_(mainThread),
      backend_(backend) {}

PulseGuiding::~PulseGuiding() = default;

std::unique_ptr<PulseTimer> PulseGuiding::MakeTimer(bool alpha) {
  return std::make_unique<PulseTimer>(
      mainThread_, backend_, alpha, !alpha, [this, alpha](bool stopAlpha, bool stopDelta) {
        // The pulse's end is timed by this stop: it goes before exchanges queued meanwhile.
        const link::UrgentExchanges urgent;
        struct Gone {
          link::PortLock& lock;
          std::atomic<uint64_t>& ticket;
          ~Gone() { lock.Withdraw(ticket.exchange(0)); }
        } gone{exchange_.portLock(), StopTicket(alpha)};
        try {
          log_.Guard("TTimerPulse", [&] { axes_.StopAxes(stopAlpha, stopDelta); });
        } catch (const std::exception& e) {
          EndFailure(alpha).Set(e.what());
          throw;
        }
      });
}

void PulseGuiding::CreateTimers() {
  alphaEndFailure_.Set(std::nullopt);
  deltaEndFailure_.Set(std::nullopt);
  if (!alphaTimer_) alphaTimer_ = MakeTimer(true);
  if (!deltaTimer_) deltaTimer_ = MakeTimer(false);
}

void PulseGuiding::AbandonTimers() noexcept {
  if (alphaTimer_) alphaTimer_->Abandon();
  if (deltaTimer_) deltaTimer_->Abandon();
}

void PulseGuiding::FreeTimers() {
  alphaTimer_.reset();
  deltaTimer_.reset();
}

// One asynchronous pulse. A move whose end cannot be timed is stopped at once: left alone it
// would run at the correction speed until the next stop. The pulse is timed from the move's
// write: the stop, an order of the same length, then ends it as long after the move began as
// asked, and the move's reply does not lengthen it.
void PulseGuiding::StartPulse(PulseTimer* timer, uint8_t direction, uint16_t durationMs) {
  if (timer == nullptr) Raise(kNoPulseTimerText);
  const int64_t started = MoveStarted(direction);
  const std::chrono::microseconds left{std::max<int64_t>(1, UsLeft(started, durationMs))};
  link::PortLock& lock = exchange_.portLock();
  std::atomic<uint64_t>& ticket = StopTicket(timer->StopOrderAlpha);
  lock.Withdraw(ticket.exchange(lock.ExpectUrgent(link::PortLock::Clock::now() + left)));
  try {
    timer->StartPulse(left);
  } catch (...) {
    lock.Withdraw(ticket.exchange(0));
    axes_.StopAxes(timer->StopOrderAlpha, timer->StopOrderDecli);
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
  // A pulse that has started is ended at its time whatever failed after its start (the other
  // axis's move, the other's stop), so that no axis is left at the correction speed; the first
  // failure is raised once both are over.
  std::exception_ptr failure;
  // Each axis's pulse is timed from its own move's write, as the asynchronous ones are.
  int64_t alphaStart = 0;
  int64_t deltaStart = 0;
  if (alphaMs != 0) alphaStart = MoveStarted(AlphaDirection(alphaSense));
  if (deltaMs != 0)
    KeepFirstFailure(failure, [&] { deltaStart = MoveStarted(DeltaDirection(deltaSense)); });
  // A Delta move that failed has nothing to end.
  if (failure) deltaMs = 0;
  const auto endPulse = [&](bool alpha, int64_t start, uint16_t ms) {
    if (ms == 0) return;
    clock_.Sleep(static_cast<uint32_t>(MsLeft(start, ms)));
    KeepFirstFailure(failure, [&] { axes_.StopAxes(alpha, !alpha); });
  };
  if (deltaMs < alphaMs) {
    endPulse(false, deltaStart, deltaMs);
    endPulse(true, alphaStart, alphaMs);
  } else {
    endPulse(true, alphaStart, alphaMs);
    endPulse(false, deltaStart, deltaMs);
  }
  if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> PulseGuiding::TakeEndFailure(bool alpha) {
  return EndFailure(alpha).With(
      [](std::optional<std::string>& kept) { return std::exchange(kept, std::nullopt); });
}

bool PulseGuiding::IsPulseGuiding() {
  for (const bool alpha : {true, false})
    if (std::optional<std::string> failure = TakeEndFailure(alpha)) Raise(*failure);
  const bool alpha = alphaTimer_ && alphaTimer_->IsPulse();
  const bool delta = deltaTimer_ && deltaTimer_->IsPulse();
  return alpha || delta;
}

}  // namespace zelt::motion
