// The driver's core on its own host thread. The core expects a user-interface thread with a
// message pump (window timers, the one wait) and its long calls pump while they wait; the INDI
// event loop must never wait on the controller. So the core's "main thread" is a thread of its
// own that builds the driver state, runs the commands the INDI side queues, one at a time, pumps
// the window timers and runs the periodic update once a second while connected. What comes back
// (results, messages, the mount's state) is queued as closures that the INDI side runs on its
// own thread (Take), the only thread that talks to clients.
//
// Urgent commands (abort) also run inside the core's waits, as a click reaches a modal loop. An
// abort also drops the motion orders still queued behind the one that runs: they would
// otherwise start the mount again once the abort is done.
//
// Threads: Post, PostMotion, PostUrgent, Abort and Take from the INDI thread (any thread is
// safe); the works run on the core thread, the closures they return on the thread that calls
// Take. `wake` is called on the thread that queued a closure, after queuing it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "indi/client_clock.h"
#include "indi/indi_ui.h"

namespace zelt {
class DriverState;
}

namespace zelt::platform {
class SettingsStoreOpener;
class SerialPorts;
}  // namespace zelt::platform

namespace zelt::indi {

// Told to the orders an abort drops before they ran.
inline constexpr const char* kDroppedByAbortText = "aborted before it started.";

// What the INDI side shows of the mount after each periodic update.
struct MountSnapshot {
  bool connected = false;
  double ra = 0;   // radians, [0, 2 pi)
  double dec = 0;  // radians
  bool tubeWest = false;
  bool german = false;
  bool slewing = false;  // a GoTo not yet ended (both axes at rest)
  bool parked = false;
  bool parking = false;
  std::string updateError;  // the periodic update's error, empty when it succeeded
  // What a window timer of the motion under way kept for the host's next question, once: the
  // park's one-second ticks (parkError), a GoTo's second axis or backlash take-up (slewError).
  std::string parkError;
  std::string slewError;
};

// The core's state as the works see it (core thread only).
struct Core {
  DriverState& state;
  IndiUi& ui;
  ClientClock& clock;
  bool polling = false;              // connected: the periodic update runs
  bool slewing = false;              // a GoTo or park slew is under way
  bool pulsing[2] = {false, false};  // a guide pulse runs on Alpha [0] / Delta [1]
  bool moving[2] = {false, false};   // a manual move runs on Alpha [0] / Delta [1]
};

class CoreThread {
 public:
  using Closure = std::function<void()>;
  // A work runs on the core thread; its result is a closure for the INDI thread (may be empty).
  using Work = std::function<Closure(Core&)>;
  struct Handlers {
    std::function<void(const MountSnapshot&)> snapshot;
    // A pulse's end on `axis` (0 Alpha, 1 Delta); `failure` is why its stop failed, or empty.
    std::function<void(int axis, const std::string& failure)> pulseEnded;
    // A message of the core's user interface; `error` for its error and warning boxes and the
    // failures of works that have no `failed`.
    std::function<void(const std::string&, bool error)> message;
    std::function<void(const std::string&)> trace;  // a line of the core's log, while traced
    std::function<void()> wake;                     // closures are waiting for Take
  };
  // What the core works with besides the machine's own clock, timers and folders.
  struct Seams {
    const platform::SettingsStoreOpener& settingsStore;
    platform::SerialPorts& serialPorts;
  };

  // Seams outlive the thread.
  CoreThread(Handlers handlers, Seams seams);
  // Closes an open connection and ends the thread.
  ~CoreThread();
  CoreThread(const CoreThread&) = delete;
  CoreThread& operator=(const CoreThread&) = delete;

  // Queues a work. A work that raises gives `failed` the message (on the INDI thread).
  void Post(Work work, std::function<void(const std::string&)> failed = {});
  // A work that moves the mount: dropped by Abort while still queued (`failed` then gets
  // kDroppedByAbortText).
  void PostMotion(Work work, std::function<void(const std::string&)> failed = {});
  // Queued ahead of the others, and run inside the core's waits too.
  void PostUrgent(Work work, std::function<void(const std::string&)> failed = {});
  // Drops the queued motion works, then queues `work` as urgent.
  void Abort(Work work, std::function<void(const std::string&)> failed = {});

  // The core's log lines go to `trace` (also without a log file) while on.
  void SetTrace(bool on);

  // Milliseconds between two periodic updates while connected (at least 100).
  void SetUpdateInterval(int milliseconds);

  // The closures queued for the INDI thread, in order.
  std::vector<Closure> Take();

 private:
  struct Job {
    Work work;
    std::function<void(const std::string&)> failed;
    bool motion = false;
  };
  class PumpingThread;

  void Run();
  void RunJob(Core& core, Job& job);
  bool RunOne(Core& core, std::deque<Job>& queue);
  void Nested(Core& core);
  void Update(Core& core);
  void Settle(Core& core, MountSnapshot& snapshot);
  void CheckPulses(Core& core);
  void Publish(Closure closure);
  void Queue(std::deque<Job>& queue, Job job);

  Handlers handlers_;
  Seams seams_;
  std::atomic<int64_t> updateIntervalNs_{1000000000};
  std::mutex lock_;  // guards jobs_, urgent_, out_, stop_
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<Job> urgent_;
  std::vector<Closure> out_;
  bool stop_ = false;
  bool inUpdate_ = false;     // core thread only
  int64_t nextUpdateNs_ = 0;  // core thread only
  std::thread thread_;
};

}  // namespace zelt::indi
