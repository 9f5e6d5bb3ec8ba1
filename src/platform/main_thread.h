// Main-thread seam: the host's user-interface thread and its window messages.
// On Windows the main thread's messages are the real message queue; on Linux they are a
// dispatcher that WaitStep and the harness's idle pump drain.
#pragma once

namespace zelt::platform {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // True on the thread that loaded the library (the host's user-interface thread).
  virtual bool IsMainThread() const = 0;
  // Processes the pending window messages (window-timer ticks included). Does nothing when
  // called from another thread.
  virtual void PumpMessages() = 0;
};

// The process-wide main thread: the thread that first asks for it (the loading thread).
MainThread& SystemMainThread();

}  // namespace zelt::platform
