// The cost of the periodic position update (what CheckCodeursCodeursDevice_DLL runs) against
// the simulator on a pty paced at 19200 baud: the time of one update divided by the wire time
// of the bytes it exchanged (0.52 ms a byte), median and 95th percentile over 200 updates, with
// the log off and on; the same exchanges made bare on the port (what the pty and the simulator
// add to the wire), and where the update's time goes (reads, writes, flushes, the rest); then
// the library's CPU share while connected and polled once a second, beyond what the host's own
// message loop costs. The log-off figures also run with the simulator behind loopback TCP (a
// serial-to-network converter): the same driver on a line without the pty.
//   bench_position_update                 200 updates each way, then 30 s of the host's loop
//                                         alone and 30 s of polling
//   bench_position_update --seconds 10    a shorter idle measure
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "connection/connection.h"
#include "host/driver_state.h"
#include "platform/main_thread.h"
#include "platform/serial_port.h"
#include "support/sim_driver.h"
#include "timing_seams.h"

namespace {

using zelt::bench::Percentile;
using zelt::bench::TimedSerialPorts;
using zelt::test::SimDriver;

constexpr double kWireMsPerByte = 0.52;
constexpr int kUpdates = 200;

std::unique_ptr<SimDriver> Connect(bool logging, TimedSerialPorts* ports = nullptr,
                                   bool overTcp = false) {
  SimDriver::Options options;
  options.overTcp = overTcp;
  options.openPort = false;
  options.logEnabled = logging;
  options.simArguments = {"--pace"};
  options.serialPorts = ports;
  auto sim = std::make_unique<SimDriver>(options);
  auto store = sim->settingsStore().Open();
  store->WriteInteger("Port", 1);
  store->WriteBool("FindAutoPort", false);
  store->WriteBool("LogEnabled", logging);
  int32_t interval = 0;
  if (!sim->state().connection.StartUp(interval, 0, 0.8, 0.1))
    throw std::runtime_error("no connection to the simulator");
  return sim;
}

bool Update(zelt::DriverState& state) {
  state.log.TraceBegin("RetrieveDataAlphaDelta");
  const bool ok = state.connection.UpdatePosition();
  state.log.TraceEnd("RetrieveDataAlphaDelta");
  return ok;
}

double Ms(int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

// The same exchanges with nothing around them: the recorded writes and reads made bare on the
// same port, one after the other. What the pty and the simulator cost beyond the wire.
double BareMs(zelt::platform::SerialPorts& ports, zelt::platform::SerialHandle handle,
              const std::vector<TimedSerialPorts::Call>& calls) {
  const int64_t start = zelt::bench::SteadyNs();
  uint8_t buffer[256];
  for (const auto& call : calls) {
    uint32_t done = 0;
    if (call.kind == TimedSerialPorts::Kind::Write)
      ports.Write(handle, call.bytes.data(), static_cast<uint32_t>(call.bytes.size()), done);
    else if (call.kind == TimedSerialPorts::Kind::Read)
      ports.Read(handle, buffer, call.asked, done);
  }
  return Ms(zelt::bench::SteadyNs() - start);
}

void MeasureUpdates(bool logging, bool overTcp) {
  TimedSerialPorts ports(zelt::platform::SystemSerialPorts());
  auto sim = Connect(logging, &ports, overTcp);
  const zelt::platform::SerialHandle handle = sim->state().link.Handle();
  std::vector<double> ratios, millis, bare, bareRatios, inRead, inWrite, inFlush, outside;
  int bytes = 0;
  for (int i = 0; i < kUpdates; ++i) {
    ports.Take();
    const int64_t start = zelt::bench::SteadyNs();
    Update(sim->state());
    const double ms = Ms(zelt::bench::SteadyNs() - start);
    const std::vector<TimedSerialPorts::Call> calls = ports.Take();
    bytes = 0;
    double read = 0, write = 0, flush = 0;
    for (const auto& call : calls) {
      const double d = Ms(call.endNs - call.beginNs);
      if (call.kind == TimedSerialPorts::Kind::Read) read += d;
      if (call.kind == TimedSerialPorts::Kind::Write) write += d;
      if (call.kind == TimedSerialPorts::Kind::Flush || call.kind == TimedSerialPorts::Kind::Purge)
        flush += d;
      if (call.kind == TimedSerialPorts::Kind::Write || call.kind == TimedSerialPorts::Kind::Read)
        bytes += static_cast<int>(call.bytes.size());
    }
    const double wire = bytes * kWireMsPerByte;
    millis.push_back(ms);
    ratios.push_back(ms / wire);
    inRead.push_back(read);
    inWrite.push_back(write);
    inFlush.push_back(flush);
    outside.push_back(ms - read - write - flush);
    const double b = BareMs(zelt::platform::SystemSerialPorts(), handle, calls);
    bare.push_back(b);
    bareRatios.push_back(b / wire);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double wire = bytes * kWireMsPerByte;
  std::printf(
      "log %-3s%s  %d updates, %d bytes each (%.1f ms on the wire): median %.2f ms, p95 %.2f "
      "ms; ratio to the wire median %.3f, p95 %.3f (goal %.2f)\n",
      logging ? "on" : "off", overTcp ? " over TCP" : "", kUpdates, bytes, wire,
      Percentile(millis, 0.5), Percentile(millis, 0.95), Percentile(ratios, 0.5),
      Percentile(ratios, 0.95), logging ? 1.15 : 1.05);
  std::printf(
      "         the same exchanges bare on the port: median %.2f ms (ratio to the wire %.3f): "
      "update/bare %.3f\n",
      Percentile(bare, 0.5), Percentile(bareRatios, 0.5),
      Percentile(millis, 0.5) / Percentile(bare, 0.5));
  std::printf(
      "         median split: in reads %.2f ms, writes %.2f ms, flushes %.2f ms, outside the "
      "port (locks, log, computing) %.2f ms\n",
      Percentile(inRead, 0.5), Percentile(inWrite, 0.5), Percentile(inFlush, 0.5),
      Percentile(outside, 0.5));
  std::fflush(stdout);
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times a thread of the process gave the processor up to wait: its wake-ups.
long WakeUps() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

struct Usage {
  double cpuPercent;  // of one core
  double wakeUpsPerSecond;
};

// A host's message loop for `seconds`, pumping every 50 ms (the window timers tick while it
// waits) and calling `eachSecond` once a second.
Usage HostLoop(zelt::platform::MainThread& mainThread, int seconds,
               const std::function<void()>& eachSecond) {
  const double cpuBefore = CpuSeconds();
  const long wakeUpsBefore = WakeUps();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < seconds; ++i) {
    const auto next = start + std::chrono::seconds(i + 1);
    while (std::chrono::steady_clock::now() < next) {
      mainThread.PumpMessages();
      std::this_thread::sleep_until(
          std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
    eachSecond();
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {(CpuSeconds() - cpuBefore) / wall * 100, (WakeUps() - wakeUpsBefore) / wall};
}

void MeasureIdle(int seconds) {
  // The same loop before anything is connected: what the host costs by itself.
  const Usage host = HostLoop(zelt::platform::SystemMainThread(), seconds, [] {});
  auto sim = Connect(false);
  zelt::DriverState& state = sim->state();
  const Usage connected = HostLoop(state.mainThread, seconds, [&] { Update(state); });
  const double driver = connected.cpuPercent - host.cpuPercent;
  std::printf(
      "idle: connected and polled once a second for %d s: CPU %.3f %% of one core, %.0f wake-ups "
      "a second; the host's loop alone (a pump every 50 ms) %.3f %%, %.0f wake-ups a second; the "
      "driver's share %.3f %% (ratio to the 0.5 %% goal %.3f)\n",
      seconds, connected.cpuPercent, connected.wakeUpsPerSecond, host.cpuPercent,
      host.wakeUpsPerSecond, driver, driver / 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 30;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
  try {
    MeasureUpdates(false, false);
    MeasureUpdates(true, false);
    MeasureUpdates(false, true);
    MeasureIdle(seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_position_update: %s\n", e.what());
    return 1;
  }
  return 0;
}
