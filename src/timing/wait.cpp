/*
 * WaitWhile repeats Step, one pump-sleep-log round, while the busy test holds, checking the cancel
 * test and then the optional bound before each round.
 */
#include "timing/wait.h"

#include <string>

#include "diag/log.h"
#include "platform/clock.h"
#include "platform/main_thread.h"

namespace zelt::timing {

Waiter::Waiter(platform::MainThread& mainThread, platform::Clock& clock, Log& log)
    : mainThread_(mainThread), clock_(clock), log_(log) {}

bool Waiter::OnHostThread() const {
  return mainThread_.IsMainThread();
}

void Waiter::Step(std::string_view place) {
  if (mainThread_.IsMainThread()) mainThread_.PumpMessages();
  clock_.Sleep(kStepMs);
  if (log_.Enabled()) log_.WriteLog("Waiting >>> [" + std::string(place) + "]");
}

WaitEnd Waiter::WaitWhile(std::string_view place, const std::function<bool()>& busy,
                          const WaitLimit& limit) {
  // The bound is counted in the clock's own counter, whose rate the log measured at load.
  const double countsPerMs = 1000.0 / log_.CounterScale();
  const int64_t start = clock_.PerformanceCounter();
  while (busy()) {
    // Cancellation is asked before the bound, so when both apply in one round the result is
    // Cancelled.
    if (limit.cancelled && limit.cancelled()) return WaitEnd::Cancelled;
    if (limit.boundMs != 0) {
      // Counts become milliseconds by dividing by countsPerMs: at 10000 counts per ms, 50000
      // counts since start read as 5 ms.
      const double elapsedMs =
          static_cast<double>(clock_.PerformanceCounter() - start) / countsPerMs;
      if (elapsedMs >= limit.boundMs) return WaitEnd::TimedOut;
    }
    Step(place);
  }
  return WaitEnd::Done;
}

}  // namespace zelt::timing
