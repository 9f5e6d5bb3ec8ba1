// How exactly asynchronous guiding pulses last, end to end, and where the error comes from.
// Pulses go through the pulse-guiding export's code against the simulator on a pty paced at
// 19200 baud; the simulator's order log gives the receive times of each pulse's move and stop
// order (their last bytes), so the error is (stop received - move received) - asked length.
// The serial port and the high-resolution timer backend are wrapped to time the driver's side:
//   anchor    the timer's asked end minus (the move's write start + the length)
//   late      the timer's tick minus its asked end (scheduler)
//   path      the stop's write start minus the tick (log, locks, PortLock, flush)
//   write     the stop's write call minus the move's write call
//   line      the rest: the stop's way from its write to its receipt minus the move's (pty, pacing)
// Then the same with a position update (the host's poll) running when the pulse ends, and the
// short pulses again with the simulator behind loopback TCP, a line without the pty, alone and
// with the update ("+update": the update on the line at every pulse's end, the worst a 1 Hz
// poll can do; the update yields to the due stop).
//   bench_pulse_timing            200 pulses of 20, 50, 200 ms, 20 of 1 s, 6 of 3 s, then 200 of
//                                 20, 50, 200 ms over TCP, alone and +update (about 6 min)
//   bench_pulse_timing 200 500    the lengths given on the pty, 200 pulses each up to 200 ms,
//                                 else 10; with --tcp, over TCP instead
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "host/driver_state.h"
#include "link/orders.h"
#include "motion/pulse_guiding.h"
#include "platform/hires_backend.h"
#include "platform/serial_port.h"
#include "support/sim_driver.h"
#include "timing_seams.h"

namespace {

using zelt::bench::Percentile;
using zelt::bench::TimedHiResBackend;
using zelt::bench::TimedSerialPorts;
using zelt::test::SimDriver;

constexpr double kGoalP99Ms = 3.0;

struct Length {
  uint16_t ms;
  int repetitions;
  bool withUpdate;  // a position update runs across the pulse's end
};

struct Sample {
  double error, anchor, late, path, write, line;
};

struct Seams {
  TimedSerialPorts& ports;
  TimedHiResBackend& timers;
};

double Ms(int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

const TimedSerialPorts::Call* FindWrite(const std::vector<TimedSerialPorts::Call>& calls,
                                        uint8_t order) {
  for (const auto& call : calls)
    if (call.kind == TimedSerialPorts::Kind::Write && call.bytes.size() >= 2 &&
        call.bytes[1] == order)
      return &call;
  return nullptr;
}

// One pulse, alternating axes and senses so the mount ends where it started; false when it
// could not be measured.
bool Pulse(SimDriver& sim, Seams seams, const Length& length, int repetition,
           std::vector<Sample>& samples) {
  zelt::DriverState& state = sim.state();
  const uint16_t sense = (repetition / 2) % 2;
  const bool alpha = repetition % 2 == 0;
  const size_t firstAction = sim.Actions().size();
  seams.ports.Take();
  seams.timers.Take();
  if (!state.pulses.PulseGuideAscom(sense, sense, alpha ? length.ms : 0, alpha ? 0 : length.ms))
    return false;
  if (length.withUpdate) {
    // The host polls the position so that its exchanges are on the line at the pulse's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(length.ms > 15 ? length.ms - 15 : 0));
    state.connection.UpdatePosition();
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(length.ms + 5000);
  while (state.pulses.IsPulseGuiding()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order log line is written as the stop arrives: wait for it.
  const auto has_stop = [&](const SimDriver::Orders& actions) {
    for (size_t i = firstAction; i < actions.size(); ++i)
      if (actions[i].name == "NominalRate") return true;
    return false;
  };
  if (!sim.WaitForActions(has_stop, std::chrono::milliseconds(2000))) return false;
  const SimDriver::Orders actions = sim.Actions();
  const std::vector<TimedSerialPorts::Call> calls = seams.ports.Take();
  const std::vector<TimedHiResBackend::Opening> openings = seams.timers.Take();

  const SimDriver::Order* move = nullptr;
  const SimDriver::Order* stop = nullptr;
  for (size_t i = firstAction; i < actions.size(); ++i) {
    if (!move && actions[i].name.rfind("ManualMove", 0) == 0) move = &actions[i];
    if (move && !stop && actions[i].name == "NominalRate" && actions[i].axis == move->axis)
      stop = &actions[i];
  }
  const TimedSerialPorts::Call* moveWrite = FindWrite(calls, zelt::link::ManualMoveD);
  if (!moveWrite) moveWrite = FindWrite(calls, zelt::link::ManualMoveQ);
  const TimedSerialPorts::Call* stopWrite = FindWrite(calls, zelt::link::NominalRate);
  const TimedHiResBackend::Opening* opening = nullptr;
  for (const auto& o : openings)
    if (o.firstTickNs != 0) opening = &o;
  if (!move || !stop || !moveWrite || !stopWrite || !opening) return false;

  Sample s{};
  s.error = static_cast<double>(stop->us - move->us) / 1000.0 - length.ms;
  const double askedMs = static_cast<double>(opening->firstTickUs) / 1000.0;
  s.anchor = Ms(opening->startNs - moveWrite->beginNs) + askedMs - length.ms;
  s.late = Ms(opening->firstTickNs - opening->startNs) - askedMs;
  s.path = Ms(stopWrite->beginNs - opening->firstTickNs);
  s.write = Ms(stopWrite->endNs - stopWrite->beginNs) - Ms(moveWrite->endNs - moveWrite->beginNs);
  s.line = s.error - (s.anchor + s.late + s.path + s.write);
  samples.push_back(s);
  return true;
}

void Report(const Length& length, const std::vector<Sample>& samples) {
  if (samples.empty()) {
    std::printf("%5u ms  no pulse measured\n", length.ms);
    return;
  }
  const auto column = [&](double Sample::*field) {
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(s.*field);
    return values;
  };
  const std::vector<double> errors = column(&Sample::error);
  const double p99 = Percentile(errors, 0.99);
  std::printf(
      "%5u ms%s n=%3zu  error median %6.3f p99 %6.3f max %6.3f min %6.3f ms  p99/goal %.3f\n",
      length.ms, length.withUpdate ? " +update" : "        ", samples.size(),
      Percentile(errors, 0.5), p99, Percentile(errors, 1.0), Percentile(errors, 0.0),
      p99 / kGoalP99Ms);
  std::printf("          median/p99 ms:");
  const std::pair<const char*, double Sample::*> parts[] = {{"anchor", &Sample::anchor},
                                                            {"late", &Sample::late},
                                                            {"path", &Sample::path},
                                                            {"write", &Sample::write},
                                                            {"line", &Sample::line}};
  for (const auto& [name, field] : parts) {
    const std::vector<double> values = column(field);
    std::printf("  %s %.3f/%.3f", name, Percentile(values, 0.5), Percentile(values, 0.99));
  }
  std::printf("\n");
  std::fflush(stdout);
}

// Every length on one line: the simulator on a pty, or on loopback TCP as behind a
// serial-to-network converter.
void RunLine(bool overTcp, const std::vector<Length>& lengths) {
  TimedSerialPorts ports(zelt::platform::SystemSerialPorts());
  TimedHiResBackend timers(zelt::platform::SystemHiResBackend());
  SimDriver::Options options;
  options.logEnabled = false;         // as in use: the log is off unless asked for
  options.simArguments = {"--pace"};  // a 19200-baud line, as a real controller's
  options.serialPorts = &ports;
  options.hiResBackend = &timers;
  options.overTcp = overTcp;
  SimDriver sim(options);
  std::printf("%s:\n",
              overTcp ? "over loopback TCP (a serial-to-network converter)" : "over a pty");
  for (const Length& length : lengths) {
    std::vector<Sample> samples;
    int failed = 0;
    for (int r = 0; r < length.repetitions; ++r) {
      if (!Pulse(sim, {ports, timers}, length, r, samples)) ++failed;
      // Lets the axis settle back to its tracking rate before the next move.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (failed) std::printf("  %d pulse(s) of %u ms not measured\n", failed, length.ms);
    Report(length, samples);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<Length> lengths = {{20, 200, false},  {50, 200, false}, {200, 200, false},
                                   {1000, 20, false}, {3000, 6, false}, {50, 100, true},
                                   {200, 100, true}};
    std::vector<Length> tcpLengths = {{20, 200, false}, {50, 200, false}, {200, 200, false},
                                      {20, 200, true},  {50, 200, true},  {200, 200, true}};
    if (argc > 1) {
      lengths.clear();
      tcpLengths.clear();
      bool overTcp = false;
      for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--tcp") {
          overTcp = true;
          continue;
        }
        const int ms = std::atoi(argv[i]);
        if (ms <= 0 || ms > 65535) {
          std::fprintf(stderr, "pulse_timing: a length is 1..65535 ms, not %s\n", argv[i]);
          return 2;
        }
        lengths.push_back({static_cast<uint16_t>(ms), ms <= 200 ? 200 : 10, false});
        if (ms <= 200) lengths.push_back({static_cast<uint16_t>(ms), 200, true});
      }
      if (overTcp) std::swap(lengths, tcpLengths);
    }
    std::printf(
        "pulse length error = (stop received - move received) - length, paced simulator; goal "
        "p99 < %.0f ms (1 s and 3 s pulses: fewer samples, p99 is about their worst)\n",
        kGoalP99Ms);
    if (!lengths.empty()) RunLine(false, lengths);
    if (!tcpLengths.empty()) RunLine(true, tcpLengths);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pulse_timing: %s\n", e.what());
    return 1;
  }
  return 0;
}
