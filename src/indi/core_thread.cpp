/*
 * Runs the driver core on a dedicated thread. The constructor starts Run, which builds the
 * DriverState, then loops: it runs urgent jobs before ordinary ones, pumps the timer dispatcher,
 * checks pulse ends and runs the periodic update. Jobs enter through Queue under lock_ and are
 * signalled on wake_. Results and errors leave as closures in out_ through Publish; handlers_.wake
 * announces them and Take hands them over. While core code waits, PumpMessages calls Nested, so
 * urgent jobs, pulse checks and updates still run inside a long call. The destructor sets stop_,
 * wakes the thread and joins it, and Run then shuts down an open connection.
 */
#include "indi/core_thread.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "common/error.h"
#include "host/driver_state.h"
#include "motion/pulse_timer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/timer_dispatcher.h"
#include "platform/version.h"
#include "pointing/slew_execution.h"

namespace zelt::indi {
namespace {

// The POSIX performance counter counts nanoseconds (platform/posix/clock_posix.cpp).
constexpr int64_t kCounterCountsPerSecond = 1000000000;
// With no pulse running and nothing queued, the loop still pumps timers and checks the update at
// least this often.
constexpr auto kIdleWait = std::chrono::milliseconds(20);
// While a pulse runs its end is looked for this often: the guider waits for it.
constexpr auto kPulseWait = std::chrono::milliseconds(1);
constexpr int kMinUpdateIntervalMs = 100;

// Uses the steady clock rather than ClientClock, so a client setting the time does not move the
// update schedule.
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The core's main thread: the window timers' dispatcher, plus the urgent commands and the
// periodic update, which a host's message loop would deliver inside a wait too.
class CoreThread::PumpingThread final : public platform::MainThread {
 public:
  PumpingThread(platform::TimerDispatcher& dispatcher, std::function<void()> nested)
      : dispatcher_(dispatcher), nested_(std::move(nested)) {}
  bool IsMainThread() const override { return dispatcher_.IsMainThread(); }
  void PumpMessages() override {
    // Called from another thread it does nothing, since the dispatcher and Nested belong to the
    // core thread.
    if (!IsMainThread()) return;
    dispatcher_.PumpMessages();
    nested_();
  }

 private:
  platform::TimerDispatcher& dispatcher_;
  std::function<void()> nested_;
};

CoreThread::CoreThread(Handlers handlers, Seams seams)
    : handlers_(std::move(handlers)), seams_(seams) {
  // Started in the body, once every member exists, since Run reads handlers_, seams_ and the
  // queues at once.
  thread_ = std::thread([this] { Run(); });
}

CoreThread::~CoreThread() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // stop_ is set under the lock so that the wait predicate in Run cannot miss it.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CoreThread::Queue(std::deque<Job>& queue, Job job) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue.push_back(std::move(job));
  }
  wake_.notify_all();
}

void CoreThread::Post(Work work, std::function<void(const std::string&)> failed) {
  Queue(jobs_, {std::move(work), std::move(failed), false});
}

void CoreThread::PostMotion(Work work, std::function<void(const std::string&)> failed) {
  Queue(jobs_, {std::move(work), std::move(failed), true});
}

void CoreThread::PostUrgent(Work work, std::function<void(const std::string&)> failed) {
  Queue(urgent_, {std::move(work), std::move(failed), false});
}

void CoreThread::Abort(Work work, std::function<void(const std::string&)> failed) {
  std::vector<Job> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Only motion jobs are removed; the other jobs keep their order.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->motion) {
        dropped.push_back(std::move(*it));
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Their failed callbacks are published after the lock is released, because Publish takes lock_
  // itself.
  for (Job& job : dropped) {
    if (job.failed) {
      Publish([failed = std::move(job.failed)] { failed(kDroppedByAbortText); });
    }
  }
  PostUrgent(std::move(work), std::move(failed));
}

void CoreThread::SetTrace(bool on) {
  // Posted as an ordinary job so the log's mirror changes only on the core thread. Each mirrored
  // line is published, so trace runs on the INDI thread.
  Post([this, on](Core& core) -> Closure {
    if (!on) {
      core.state.log.SetMirror({});
      return {};
    }
    core.state.log.SetMirror(
        [this](const std::string& text) { Publish([this, text] { handlers_.trace(text); }); });
    return {};
  });
}

void CoreThread::SetUpdateInterval(int milliseconds) {
  // Widened to 64 bits before multiplying. For example, 50 becomes 100 ms, which is 100000000 ns.
  updateIntervalNs_.store(int64_t{std::max(milliseconds, kMinUpdateIntervalMs)} * 1000000);
}

std::vector<CoreThread::Closure> CoreThread::Take() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<Closure> taken;
  taken.swap(out_);
  return taken;
}

void CoreThread::Publish(Closure closure) {
  // A work returning an empty closure publishes nothing and calls no wake.
  if (!closure) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    out_.push_back(std::move(closure));
  }
  if (handlers_.wake) handlers_.wake();
}

void CoreThread::RunJob(Core& core, Job& job) {
  try {
    // Any exception, whatever its type, becomes a message. It goes to the job's own failed
    // callback, or else to the message handler as an error.
    Publish(job.work(core));
  } catch (...) {
    const std::string message = MessageOf(std::current_exception());
    if (job.failed) {
      Publish([failed = std::move(job.failed), message] { failed(message); });
    } else if (handlers_.message) {
      Publish([this, message] { handlers_.message(message, true); });
    }
  }
}

bool CoreThread::RunOne(Core& core, std::deque<Job>& queue) {
  Job job;
  {
    // The job is popped under the lock but run outside it, so other threads can queue meanwhile
    // and Publish can take the lock.
    std::lock_guard<std::mutex> guard(lock_);
    if (queue.empty()) return false;
    job = std::move(queue.front());
    queue.pop_front();
  }
  RunJob(core, job);
  return true;
}

void CoreThread::Nested(Core& core) {
  // Only urgent jobs run inside a wait. Ordinary jobs wait until the outer job returns, so they
  // never interleave.
  while (RunOne(core, urgent_)) {
  }
  CheckPulses(core);
  // inUpdate_ keeps an update from starting again when its own waits pump.
  if (core.polling && !inUpdate_ && SteadyNs() >= nextUpdateNs_) Update(core);
}

void CoreThread::CheckPulses(Core& core) {
  motion::PulseGuiding& pulses = core.state.pulses;
  motion::PulseTimer* timers[2] = {pulses.AlphaTimer(), pulses.DeltaTimer()};
  for (int axis = 0; axis < 2; ++axis) {
    if (!core.pulsing[axis]) continue;
    // An axis counts as still pulsing only while its timer exists and reports a pulse. A null
    // timer counts as ended.
    if (timers[axis] != nullptr && timers[axis]->IsPulse()) continue;
    core.pulsing[axis] = false;
    const std::string failure = pulses.TakeEndFailure(axis == 0).value_or("");
    Publish([this, axis, failure] { handlers_.pulseEnded(axis, failure); });
  }
}

void CoreThread::Update(Core& core) {
  inUpdate_ = true;
  // The schedule is set before the update and again after it, so the interval counts from its end.
  // For example, a 300 ms update with a 1000 ms interval puts the next one 1000 ms after the
  // update ends.
  nextUpdateNs_ = SteadyNs() + updateIntervalNs_.load();
  DriverState& state = core.state;
  MountSnapshot snapshot;
  try {
    state.log.TraceBegin("RetrieveDataAlphaDelta");
    state.connection.UpdatePosition();
    state.log.TraceEnd("RetrieveDataAlphaDelta");
  } catch (...) {
    // A failed position update still publishes a snapshot built from the last stored record, with
    // the error attached.
    snapshot.updateError = MessageOf(std::current_exception());
  }
  // Only while a GoTo or park slew is under way, so their stored errors are asked for once per
  // update.
  if (core.slewing) Settle(core, snapshot);
  const position::PositionRecord record = state.position.Position();
  snapshot.connected = true;
  snapshot.ra = record.Alpha;
  snapshot.dec = record.Delta;
  snapshot.tubeWest = state.position.TubeWest();
  snapshot.german = state.settings.Monture_Allemande;
  snapshot.parking = state.park.Parking();
  snapshot.parked = state.park.Parked();
  // A park in progress is shown as slewing too.
  snapshot.slewing = core.slewing || snapshot.parking;
  Publish([this, snapshot] { handlers_.snapshot(snapshot); });
  nextUpdateNs_ = SteadyNs() + updateIntervalNs_.load();
  inUpdate_ = false;
}

// The host's parking and end-of-slew questions: they raise, once, what the park's ticks and the
// slew's timers (second axis, take-up) could not raise themselves, since a window timer drops
// the errors of its handler. Asked after every update while a GoTo or a park runs.
void CoreThread::Settle(Core& core, MountSnapshot& snapshot) {
  DriverState& state = core.state;
  try {
    // While a park runs, its ticks take its slews' errors.
    if (state.parking->Parking()) return;
  } catch (...) {
    // While the park question raises, the slew is not asked in this update.
    snapshot.parkError = MessageOf(std::current_exception());
    return;
  }
  try {
    // Both axes at rest and no second axis still to start.
    if (!state.slewing->Slewing()) core.slewing = false;
  } catch (...) {
    // core.slewing stays set after an error, so the slew is asked again at the next update.
    snapshot.slewError = MessageOf(std::current_exception());
  }
}

void CoreThread::Run() {
  ClientClock clock(platform::SystemClock());
  // The dispatcher is given 1e9 counts per second to match the nanosecond counter.
  platform::TimerDispatcher dispatcher(clock, kCounterCountsPerSecond);
  Core* current = nullptr;
  // current stays null until the state exists, so pumps made while DriverState is being built skip
  // Nested.
  PumpingThread mainThread(dispatcher, [&] {
    if (current != nullptr) Nested(*current);
  });
  IndiUi ui(mainThread, [this](const std::string& text, bool error) {
    Publish([this, text, error] { handlers_.message(text, error); });
  });
  const PlatformSeams seams{clock,
                            mainThread,
                            ui,
                            platform::DocumentsFolder(),
                            seams_.settingsStore,
                            seams_.serialPorts,
                            platform::SystemHiResBackend(),
                            dispatcher,
                            &platform::ReadVersionString};
  // Declared after the objects the seams refer to, so the state is destroyed before them.
  std::unique_ptr<DriverState> state;
  try {
    state = std::make_unique<DriverState>(seams);
  } catch (...) {
    const std::string message = MessageOf(std::current_exception());
    Publish([this, message] { handlers_.message(message, true); });
    // On a failed build the thread ends at once and no queued job ever runs.
    return;
  }
  Core core{*state, ui, clock};
  current = &core;

  while (true) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (stop_) break;
    }
    // Urgent jobs are checked before each ordinary one; the inner loop stops only when both queues
    // are empty.
    while (RunOne(core, urgent_) || RunOne(core, jobs_)) {
    }
    dispatcher.PumpMessages();
    CheckPulses(core);
    if (core.polling && SteadyNs() >= nextUpdateNs_) Update(core);
    const bool pulsing = core.pulsing[0] || core.pulsing[1];
    std::unique_lock<std::mutex> guard(lock_);
    // Wakes early on a new job or stop. While a pulse runs it waits 1 ms, so a pulse's end is seen
    // soon after it happens.
    wake_.wait_for(guard, pulsing ? kPulseWait : kIdleWait,
                   [this] { return stop_ || !jobs_.empty() || !urgent_.empty(); });
  }
  // The driver goes: a connection still open is closed as the host's close would.
  core.polling = false;
  if (state->connection.IsOpen()) state->connection.Shutdown();
  // Cleared before core goes out of scope, so any pump during the state's destruction cannot reach
  // it.
  current = nullptr;
}

}  // namespace zelt::indi
