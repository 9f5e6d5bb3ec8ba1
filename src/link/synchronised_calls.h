// Calls a worker thread hands to the main (user-interface) thread and waits for, the way a
// toolkit thread's Synchronize does: the worker blocks until the main thread has run the call,
// so the objects the call touches stay single-threaded. The main thread runs them where it
// waits anyway: in a modal loop (a dialog's Idle) or before it joins the worker.
//
// Threads: Synchronize from any thread but the one that runs RunPending; RunPending from one
// thread (the main thread). An error raised by a call reaches the worker that handed it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace zelt::link {

class SynchronisedCalls {
 public:
  // Worker: queues `call` and waits until the main thread has run it.
  void Synchronize(std::function<void()> call);

  // Main thread: runs every queued call, first waiting up to `maxWait` for one when none is
  // queued. Returns the number of calls run.
  int RunPending(std::chrono::milliseconds maxWait);

 private:
  struct Pending {
    std::function<void()> call;
    bool done = false;
    std::exception_ptr error;
  };

  std::mutex lock_;
  std::condition_variable queued_;
  std::condition_variable ran_;
  std::deque<Pending*> queue_;
};

}  // namespace zelt::link
