// How exactly asynchronous guiding pulses last, end to end: pulses of 20 ms to 3 s go through
// the pulse-guiding export's code against the simulator on a pty, and the simulator's order log
// gives the receive times of each pulse's move and stop order. The error is (stop - move) minus
// the asked duration. Prints per length the median, 99th percentile and worst error in
// milliseconds and their ratios to the pulse timers' 50 ms resolution.
//   bench_pulse_timing            20, 50, 200, 1000 and 3000 ms (about 40 s)
//   bench_pulse_timing 200 500    the lengths given, 30 pulses each up to 200 ms, else 8
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "host/driver_state.h"
#include "motion/pulse_guiding.h"
#include "motion/pulse_timer.h"
#include "support/sim_driver.h"

namespace {

using zelt::test::SimDriver;

struct Length {
  uint16_t ms;
  int repetitions;
};

// Alternates the axes and the senses, so the mount ends where it started.
bool Pulse(zelt::DriverState& state, uint16_t ms, int repetition) {
  const uint16_t sense = (repetition / 2) % 2;
  const bool alpha = repetition % 2 == 0;
  if (!state.pulses.PulseGuideAscom(sense, sense, alpha ? ms : 0, alpha ? 0 : ms)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms + 5000);
  while (state.pulses.IsPulseGuiding()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Lets the axis settle back to its tracking rate before the next move.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return true;
}

// The errors of the pulses among `actions` from index `first` on: each move with the stop of
// the same axis that follows it.
std::vector<double> Errors(const SimDriver::Orders& actions, size_t first, uint16_t ms) {
  std::vector<double> errors;
  for (size_t i = first; i + 1 < actions.size(); ++i) {
    const SimDriver::Order& move = actions[i];
    if (move.name.rfind("ManualMove", 0) != 0) continue;
    for (size_t j = i + 1; j < actions.size(); ++j) {
      if (actions[j].axis == move.axis && actions[j].name == "NominalRate") {
        errors.push_back((actions[j].us - move.us) / 1000.0 - ms);
        break;
      }
    }
  }
  return errors;
}

void Report(uint16_t ms, std::vector<double> errors) {
  if (errors.empty()) {
    std::printf("%5u ms  no pulse measured\n", ms);
    return;
  }
  std::sort(errors.begin(), errors.end());
  const double median = errors[errors.size() / 2];
  const double p99 = errors[std::min(errors.size() - 1, errors.size() * 99 / 100)];
  const double resolution = zelt::motion::TTimerPulse::kResolutionMs;
  std::printf(
      "%5u ms  n=%3zu  error median %6.3f ms  p99 %6.3f ms  max %6.3f ms  min %6.3f ms  "
      "median/resolution %.4f  p99/resolution %.4f\n",
      ms, errors.size(), median, p99, errors.back(), errors.front(), median / resolution,
      p99 / resolution);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    SimDriver::Options options;
    options.logEnabled = false;         // as in use: the log is off unless asked for
    options.simArguments = {"--pace"};  // a 19200-baud line, as a real controller's
    SimDriver sim(options);
    zelt::DriverState& state = sim.state();
    std::vector<Length> lengths = {{20, 40}, {50, 40}, {200, 30}, {1000, 10}, {3000, 6}};
    if (argc > 1) {
      lengths.clear();
      for (int i = 1; i < argc; ++i) {
        const int ms = std::atoi(argv[i]);
        if (ms <= 0 || ms > 65535) {
          std::fprintf(stderr, "pulse_timing: a length is 1..65535 ms, not %s\n", argv[i]);
          return 2;
        }
        lengths.push_back({static_cast<uint16_t>(ms), ms <= 200 ? 30 : 8});
      }
    }
    std::printf(
        "pulse length error = (stop received - move received) - duration, simulator on a "
        "pty (p99 of fewer than 100 pulses is their worst but one or the worst)\n");
    for (const Length& length : lengths) {
      const size_t first = sim.Actions().size();
      for (int r = 0; r < length.repetitions; ++r) {
        if (!Pulse(state, length.ms, r)) {
          std::fprintf(stderr, "pulse of %u ms failed\n", length.ms);
          return 1;
        }
      }
      Report(length.ms, Errors(sim.Actions(), first, length.ms));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pulse_timing: %s\n", e.what());
    return 1;
  }
  return 0;
}
