#include <windows.h>

#include <map>

#include "platform/main_thread.h"
#include "platform/win32/callback_guard.h"
#include "platform/window_timers.h"

namespace zelt::platform {
namespace {

// Thread timers of the main thread: the host's own message loop, or PumpMessages, dispatches
// their WM_TIMER to OnTimer. Only the main thread touches ticks_, so it needs no lock.
class Win32WindowTimers final : public WindowTimers {
 public:
  uint32_t StartTimer(uint32_t intervalMs, std::function<void()> tick) override {
    // A thread timer belongs to the thread that sets it: elsewhere it would tick on that thread.
    if (!SystemMainThread().IsMainThread()) return 0;
    const UINT ms = intervalMs < kMinimumIntervalMs ? kMinimumIntervalMs : intervalMs;
    const UINT_PTR id = SetTimer(nullptr, 0, ms, &OnTimer);
    if (id == 0) return 0;
    ticks_[id] = std::move(tick);
    return static_cast<uint32_t>(id);
  }

  void StopTimer(uint32_t id) override {
    if (id == 0 || !SystemMainThread().IsMainThread()) return;
    if (ticks_.erase(id) == 0) return;
    KillTimer(nullptr, id);  // also drops a WM_TIMER of it already in the queue
  }

  static Win32WindowTimers& Instance() {
    static Win32WindowTimers timers;
    return timers;
  }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    Guarded([id] {
      auto& self = Instance();
      auto it = self.ticks_.find(id);
      if (it == self.ticks_.end()) return;
      const std::function<void()> tick = it->second;  // the tick may stop its own timer
      tick();
    });
  }

  std::map<UINT_PTR, std::function<void()>> ticks_;
};

}  // namespace

WindowTimers& SystemWindowTimers() {
  return Win32WindowTimers::Instance();
}

}  // namespace zelt::platform
