/*
 * Records the thread that first calls SystemMainThread as the main thread, and pumps window
 * messages only on that thread.
 */
#include <windows.h>

#include "platform/main_thread.h"

namespace zelt::platform {
namespace {

class Win32MainThread final : public MainThread {
 public:
  Win32MainThread() : owner_(GetCurrentThreadId()) {}

  bool IsMainThread() const override { return GetCurrentThreadId() == owner_; }

  void PumpMessages() override {
    // On any other thread this does nothing, since each thread has its own message queue.
    if (!IsMainThread()) return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the host's own loop
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

 private:
  DWORD owner_;
};

}  // namespace

MainThread& SystemMainThread() {
  static Win32MainThread mainThread;
  return mainThread;
}

}  // namespace zelt::platform
