#include "indi/core_thread.h"

#include <chrono>
#include <exception>

#include "common/error.h"
#include "host/driver_state.h"
#include "motion/pulse_timer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "platform/timer_dispatcher.h"
#include "platform/version.h"
#include "pointing/slew_execution.h"

namespace zelt::indi {
namespace {

// The POSIX performance counter counts nanoseconds (platform/posix/clock_posix.cpp).
constexpr int64_t kCounterCountsPerSecond = 1000000000;
constexpr auto kIdleWait = std::chrono::milliseconds(20);
constexpr int64_t kUpdateIntervalNs = 1000000000;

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
    if (!IsMainThread()) return;
    dispatcher_.PumpMessages();
    nested_();
  }

 private:
  platform::TimerDispatcher& dispatcher_;
  std::function<void()> nested_;
};

CoreThread::CoreThread(Handlers handlers) : handlers_(std::move(handlers)) {
  thread_ = std::thread([this] { Run(); });
}

CoreThread::~CoreThread() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CoreThread::Post(Work work, std::function<void(const std::string&)> failed) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.push_back({std::move(work), std::move(failed)});
  }
  wake_.notify_all();
}

void CoreThread::PostUrgent(Work work, std::function<void(const std::string&)> failed) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    urgent_.push_back({std::move(work), std::move(failed)});
  }
  wake_.notify_all();
}

std::vector<CoreThread::Closure> CoreThread::Take() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<Closure> taken;
  taken.swap(out_);
  return taken;
}

void CoreThread::Publish(Closure closure) {
  if (!closure) return;
  std::lock_guard<std::mutex> guard(lock_);
  out_.push_back(std::move(closure));
}

void CoreThread::RunJob(Core& core, Job& job) {
  try {
    Publish(job.work(core));
  } catch (...) {
    const std::string message = MessageOf(std::current_exception());
    if (job.failed) {
      Publish([failed = std::move(job.failed), message] { failed(message); });
    } else if (handlers_.message) {
      Publish([this, message] { handlers_.message(message); });
    }
  }
}

bool CoreThread::RunOne(Core& core, std::deque<Job>& queue) {
  Job job;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue.empty()) return false;
    job = std::move(queue.front());
    queue.pop_front();
  }
  RunJob(core, job);
  return true;
}

void CoreThread::Nested(Core& core) {
  while (RunOne(core, urgent_)) {
  }
  CheckPulses(core);
  if (core.polling && !inUpdate_ && SteadyNs() >= nextUpdateNs_) Update(core);
}

void CoreThread::CheckPulses(Core& core) {
  motion::PulseGuiding& pulses = core.state.pulses;
  motion::TTimerPulse* timers[2] = {pulses.AlphaTimer(), pulses.DeltaTimer()};
  for (int axis = 0; axis < 2; ++axis) {
    if (!core.pulsing[axis]) continue;
    if (timers[axis] != nullptr && timers[axis]->IsPulse()) continue;
    core.pulsing[axis] = false;
    Publish([this, axis] { handlers_.pulseEnded(axis); });
  }
}

void CoreThread::Update(Core& core) {
  inUpdate_ = true;
  nextUpdateNs_ = SteadyNs() + kUpdateIntervalNs;
  DriverState& state = core.state;
  MountSnapshot snapshot;
  try {
    state.log.TraceBegin("RetrieveDataAlphaDelta");
    state.connection.RetrieveDataAlphaDelta();
    state.log.TraceEnd("RetrieveDataAlphaDelta");
    // The host's end-of-slew poll: both axes at rest and no second axis still to start.
    if (core.slewing && !state.slewing->Slewing()) core.slewing = false;
  } catch (...) {
    snapshot.updateError = MessageOf(std::current_exception());
  }
  const position::PositionRecord record = state.position.Position();
  snapshot.connected = true;
  snapshot.ra = record.Alpha;
  snapshot.dec = record.Delta;
  snapshot.tubeWest = state.position.TubeWest();
  snapshot.german = state.settings.Monture_Allemande;
  snapshot.parking = state.park.Parking();
  snapshot.parked = state.park.Parked();
  snapshot.slewing = core.slewing || snapshot.parking;
  Publish([this, snapshot] { handlers_.snapshot(snapshot); });
  nextUpdateNs_ = SteadyNs() + kUpdateIntervalNs;
  inUpdate_ = false;
}

void CoreThread::Run() {
  ClientClock clock(platform::SystemClock());
  platform::TimerDispatcher dispatcher(clock, kCounterCountsPerSecond);
  Core* current = nullptr;
  PumpingThread mainThread(dispatcher, [&] {
    if (current != nullptr) Nested(*current);
  });
  IndiUi ui(mainThread, [this](const std::string& text) {
    Publish([this, text] { handlers_.message(text); });
  });
  const PlatformSeams seams{clock,
                            mainThread,
                            ui,
                            platform::DocumentsFolder(),
                            platform::UserSettingsStore(),
                            platform::SystemSerialPorts(),
                            platform::SystemHiResBackend(),
                            dispatcher,
                            &platform::ReadVersionString};
  std::unique_ptr<DriverState> state;
  try {
    state = std::make_unique<DriverState>(seams);
  } catch (...) {
    const std::string message = MessageOf(std::current_exception());
    Publish([this, message] { handlers_.message(message); });
    return;
  }
  Core core{*state, ui, clock};
  current = &core;

  while (true) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (stop_) break;
    }
    while (RunOne(core, urgent_) || RunOne(core, jobs_)) {
    }
    dispatcher.PumpMessages();
    CheckPulses(core);
    if (core.polling && SteadyNs() >= nextUpdateNs_) Update(core);
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait_for(guard, kIdleWait,
                   [this] { return stop_ || !jobs_.empty() || !urgent_.empty(); });
  }
  // The driver goes: a connection still open is closed as the host's close would.
  core.polling = false;
  if (state->connection.IsOpen()) state->connection.CloseCodeurs();
  current = nullptr;
}

}  // namespace zelt::indi
