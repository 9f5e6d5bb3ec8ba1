#include <windows.h>
// after windows.h, which it needs
#include <mmsystem.h>

#include <atomic>

#include "platform/hires_backend.h"

namespace zelt::platform {
namespace {

// A periodic multimedia timer whose callback only sets an auto-reset event: the event being
// set already is what folds the periods a busy worker misses into one pending tick.
class MultimediaTicker final : public HiResTicker {
 public:
  explicit MultimediaTicker(HANDLE event) : event_(event) {}

  ~MultimediaTicker() override {
    Stop();
    CloseHandle(event_);  // the last owner, worker or timer, is done with it
  }

  // False when the system has no multimedia timer left.
  bool Begin(int32_t intervalMs, int32_t resolutionMs) {
    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof(caps));  // the minimum period is not applied
    // Synchronous kill: no callback touches the event after timeKillEvent returns.
    id_ = timeSetEvent(static_cast<UINT>(intervalMs), static_cast<UINT>(resolutionMs), &OnTick,
                       reinterpret_cast<DWORD_PTR>(event_),
                       TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    return id_ != 0;
  }

  bool WaitTick() override {
    if (stopped_.load()) return false;
    WaitForSingleObject(event_, INFINITE);
    return !stopped_.load();
  }

  void Stop() override {
    if (stopped_.exchange(true)) return;
    if (id_ != 0) timeKillEvent(id_);
    SetEvent(event_);
  }

 private:
  // Nothing in it can raise.
  static void CALLBACK OnTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) noexcept {
    SetEvent(reinterpret_cast<HANDLE>(user));
  }

  HANDLE event_;
  UINT id_ = 0;
  std::atomic<bool> stopped_{false};
};

class Win32HiResBackend final : public HiResBackend {
 public:
  std::shared_ptr<HiResTicker> Start(int32_t intervalMs, int32_t resolutionMs) override {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) return nullptr;
    auto ticker = std::make_shared<MultimediaTicker>(event);
    if (!ticker->Begin(intervalMs, resolutionMs)) return nullptr;
    return ticker;
  }

  void PrepareWorkerThread() override {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  }
};

}  // namespace

HiResBackend& SystemHiResBackend() {
  static Win32HiResBackend backend;
  return backend;
}

}  // namespace zelt::platform
