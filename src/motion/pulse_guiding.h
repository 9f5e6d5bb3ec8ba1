// Pulse guiding: an autoguider's short corrections, one axis at the correction speed for a
// number of milliseconds. The asynchronous form ends each pulse from its axis's pulse timer;
// the synchronous form sleeps on the host's thread (without pumping messages) and stops itself.
// A pulse lasts from its move order's write to its stop order's: the time the move's reply
// takes is not added to it. Its end is timed to the microsecond from the high-resolution clock
// and announced to the port's lock, so that no ordinary exchange (a position update's) is on
// the line when the stop is due.
//
// Arguments as the host gives them: alphaSense 0 moves Alpha by direction 2, anything else by
// direction 3; deltaSense 0 moves Delta by direction 0, anything else by direction 1 (never
// exchanged on a German mount); a duration of 0 means no pulse on that axis.
// Host thread, except what the pulse timers do on their workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/guarded.h"

namespace zelt {
class Log;
}
namespace zelt::platform {
class Clock;
class HiResBackend;
class MainThread;
}  // namespace zelt::platform

namespace zelt::link {
class PortExchange;
}

namespace zelt::motion {

class AxisControl;
class PulseTimer;

// Raised when an asynchronous pulse is asked for while the pulse timers do not exist.
inline constexpr const char* kNoPulseTimerText = "Guidage ZELT32 impossible : pas de connexion !";

class PulseGuiding {
 public:
  // `exchange`: the connection's, whose lock is told when each stop is due.
  PulseGuiding(AxisControl& axes, link::PortExchange& exchange, Log& log, platform::Clock& clock,
               platform::MainThread& mainThread, platform::HiResBackend& backend);
  ~PulseGuiding();
  PulseGuiding(const PulseGuiding&) = delete;
  PulseGuiding& operator=(const PulseGuiding&) = delete;

  // Creates the two pulse timers, disabled (Alpha: stops Alpha; Delta: stops Delta), when they
  // do not exist yet, and forgets the failures of earlier ones. Their stop is StopAxes, logged
  // as "Exception dans TTimerPulse : ..." when it fails, and the failure kept for the host.
  // Host thread, after the window timers were created.
  void CreateTimers();
  // Frees them, waiting for a tick in progress. Host thread, before the window timers are
  // freed; never from a pulse timer's own tick.
  void FreeTimers();
  // Stops both timers without waiting for a tick in progress (timing/hires_timer.h, Abandon):
  // the library's unload with a connection open, under the system's loader lock.
  void AbandonTimers() noexcept;

  // Starts the pulses and returns: true, or false when something raised (logged; pulses
  // already started keep running). A pulse whose timer cannot start is stopped at once.
  bool PulseGuideAscom(uint16_t alphaSense, uint16_t deltaSense, uint16_t alphaMs,
                       uint16_t deltaMs);
  // Starts the pulses, sleeps until the shorter one's end, stops it, sleeps until the longer
  // one's end, stops it.
  // Errors are raised.
  void PulseGuide(uint16_t alphaSense, uint16_t deltaSense, uint16_t alphaMs, uint16_t deltaMs);
  // An asynchronous pulse is running on either axis. A pulse whose end failed (its axis may
  // still run at the correction speed) raises that failure here, once.
  bool IsPulseGuiding();
  // The failure of the end of the last pulse on `alpha`'s axis that nobody has taken yet.
  std::optional<std::string> TakeEndFailure(bool alpha);

  PulseTimer* AlphaTimer() { return alphaTimer_.get(); }
  PulseTimer* DeltaTimer() { return deltaTimer_.get(); }

 private:
  std::unique_ptr<PulseTimer> MakeTimer(bool alpha);
  void StartPulse(PulseTimer* timer, uint8_t direction, uint16_t durationMs);
  // Starts the correction move (StartManualMove at the correction speed, no exchange) and returns
  // the performance counter of its write, or of now when the move was dropped.
  int64_t MoveStarted(uint8_t direction);
  // Microseconds, and whole milliseconds, from now until `durationMs` after `start` (a
  // performance counter), at least 0.
  int64_t UsLeft(int64_t start, uint16_t durationMs) const;
  int64_t MsLeft(int64_t start, uint16_t durationMs) const;
  // The announcement of the stop of `alpha`'s timer: replaced by each pulse, withdrawn when
  // the stop has gone.
  std::atomic<uint64_t>& StopTicket(bool alpha) { return alpha ? alphaStop_ : deltaStop_; }
  Guarded<std::optional<std::string>>& EndFailure(bool alpha) {
    return alpha ? alphaEndFailure_ : deltaEndFailure_;
  }

  AxisControl& axes_;
  link::PortExchange& exchange_;
  Log& log_;
  platform::Clock& clock_;
  platform::MainThread& mainThread_;
  platform::HiResBackend& backend_;
  std::unique_ptr<PulseTimer> alphaTimer_;
  std::unique_ptr<PulseTimer> deltaTimer_;
  std::atomic<uint64_t> alphaStop_{0};
  std::atomic<uint64_t> deltaStop_{0};
  // Set by a timer's worker when its stop fails, taken by the host's question.
  Guarded<std::optional<std::string>> alphaEndFailure_;
  Guarded<std::optional<std::string>> deltaEndFailure_;
};

}  // namespace zelt::motion
