// How late the high-resolution timer ticks on this machine, for pulse guiding: a pulse lasts
// from the enabling of its timer to the handler's start. Prints the median, 99th percentile and
// worst lateness in milliseconds and the 99th percentile as a fraction of the interval.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/hires_backend.h"
#include "platform/timer_dispatcher.h"
#include "timing/hires_timer.h"

namespace {

using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* what, std::vector<double> lateMs, double intervalMs) {
  std::sort(lateMs.begin(), lateMs.end());
  const double median = lateMs[lateMs.size() / 2];
  const double p99 = lateMs[std::min(lateMs.size() - 1, lateMs.size() * 99 / 100)];
  std::printf("%-34s n=%4zu  median %.3f ms  p99 %.3f ms  max %.3f ms  p99/interval %.3f\n", what,
              lateMs.size(), median, p99, lateMs.back(), p99 / intervalMs);
}

// One-shot pulses: enable, the handler disables its own timer at the first tick.
std::vector<double> Pulses(zelt::timing::HiResTimer& timer, int intervalMs, int count) {
  std::mutex lock;
  std::condition_variable ticked;
  Steady::time_point tickAt;
  bool done = false;
  timer.SetOnTimer([&](zelt::timing::HiResTimer& sender) {
    const Steady::time_point now = Steady::now();
    sender.SetEnabled(false);
    std::lock_guard<std::mutex> guard(lock);
    tickAt = now;
    done = true;
    ticked.notify_all();
  });
  timer.SetResolution(50);
  timer.SetInterval(intervalMs);
  std::vector<double> late;
  for (int i = 0; i < count; ++i) {
    {
      std::lock_guard<std::mutex> guard(lock);
      done = false;
    }
    const Steady::time_point enabledAt = Steady::now();
    timer.SetEnabled(true);
    std::unique_lock<std::mutex> guard(lock);
    ticked.wait(guard, [&] { return done; });
    late.push_back(Ms(tickAt - enabledAt) - intervalMs);
  }
  return late;
}

// A periodic timer: lateness of each tick against the last deadline it passed (deadline k is k
// intervals after enabling). Deadlines missed while a tick was late fold into one tick; their
// count is printed.
std::vector<double> Periodic(zelt::timing::HiResTimer& timer, int intervalMs, int count) {
  std::mutex lock;
  std::condition_variable ticked;
  std::vector<Steady::time_point> ticks;
  timer.SetOnTimer([&](zelt::timing::HiResTimer&) {
    const Steady::time_point now = Steady::now();
    std::lock_guard<std::mutex> guard(lock);
    ticks.push_back(now);
    ticked.notify_all();
  });
  timer.SetInterval(intervalMs);
  const Steady::time_point enabledAt = Steady::now();
  timer.SetEnabled(true);
  {
    std::unique_lock<std::mutex> guard(lock);
    ticked.wait(guard, [&] { return static_cast<int>(ticks.size()) >= count; });
  }
  timer.SetEnabled(false);
  std::vector<double> late;
  int64_t lastDeadline = 0;
  for (int k = 0; k < count; ++k) {
    const double sinceEnabled = Ms(ticks[k] - enabledAt);
    const int64_t deadline = static_cast<int64_t>(sinceEnabled / intervalMs);
    late.push_back(sinceEnabled - static_cast<double>(deadline * intervalMs));
    if (deadline > lastDeadline + 1)
      std::printf("  %lld deadline(s) folded at tick %d\n",
                  static_cast<long long>(deadline - lastDeadline - 1), k);
    lastDeadline = deadline;
  }
  return late;
}

}  // namespace

int main() {
  // The performance counter of the system clock only paces the unused window timers here.
  zelt::platform::TimerDispatcher mainThread(zelt::platform::SystemClock(), 1000000000);
  zelt::timing::HiResTimer timer(mainThread, zelt::platform::SystemHiResBackend());
  for (const int interval : {2, 5, 20}) {
    char what[64];
    std::snprintf(what, sizeof what, "one-shot pulse of %d ms", interval);
    Report(what, Pulses(timer, interval, 300), interval);
  }
  Report("periodic 10 ms, 500 ticks", Periodic(timer, 10, 500), 10);
  return 0;
}
