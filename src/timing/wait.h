// The one wait of the driver: waits while a condition holds, on any thread. Each round pumps
// the host's window messages when it runs on the host's thread (so window timers and the
// periodic update go on inside the wait), sleeps 20 ms and logs "Waiting >>> [place]".
// A wait may be bounded (milliseconds of the clock's performance counter) and cancelled (a
// test asked before each round).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zelt {
class Log;
}
namespace zelt::platform {
class Clock;
class MainThread;
}  // namespace zelt::platform

namespace zelt::timing {

enum class WaitEnd {
  Done,       // the condition no longer holds
  Cancelled,  // the cancel test answered true first
  TimedOut,   // the bound ran out while the condition still held
};

struct WaitLimit {
  uint32_t boundMs = 0;             // 0: no bound
  std::function<bool()> cancelled;  // empty: never cancelled
};

class Waiter {
 public:
  static constexpr uint32_t kStepMs = 20;

  Waiter(platform::MainThread& mainThread, platform::Clock& clock, Log& log);

  // Tests `busy` first: returns Done at once when it does not hold. Errors raised by `busy` or
  // `cancelled` leave the wait.
  WaitEnd WaitWhile(std::string_view place, const std::function<bool()>& busy,
                    const WaitLimit& limit = {});

  // One round alone: pump (on the host's thread), sleep 20 ms, log the place.
  void Step(std::string_view place);

  // The caller runs on the host's thread.
  bool OnHostThread() const;

 private:
  platform::MainThread& mainThread_;
  platform::Clock& clock_;
  Log& log_;
};

}  // namespace zelt::timing
