// The cost of the periodic position update (what CheckCodeursCodeursDevice_DLL runs) against
// the simulator on a pty paced at 19200 baud: the time of one update divided by the wire time
// of the bytes it exchanged (0.52 ms a byte), median and 95th percentile over 200 updates, with
// the log off and on; then the library's CPU share while connected and polled once a second.
//   bench_position_update                 200 updates each way, then 60 s of polling
//   bench_position_update --seconds 10    a shorter idle measure
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "connection/connection.h"
#include "host/driver_state.h"
#include "support/sim_driver.h"

namespace {

using zelt::test::SimDriver;

constexpr double kWireMsPerByte = 0.52;
constexpr int kUpdates = 200;

// Bytes on the line, both ways, of one order as the simulator logs it.
int OrderBytes(const std::string& name) {
  if (name == "StatusQuery" || name == "CounterByteQuery") return 2 + 1;  // raw order, one byte
  if (name == "TrackingStateQuery") return 9 + 1 + 11;
  return 9 + 1;  // a framed order acknowledged without data
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

std::unique_ptr<SimDriver> Connect(bool logging) {
  SimDriver::Options options;
  options.openPort = false;
  options.logEnabled = logging;
  options.simArguments = {"--pace"};
  auto sim = std::make_unique<SimDriver>(options);
  auto store = sim->settingsStore().Open();
  store->WriteInteger("Port", 1);
  store->WriteBool("FindAutoPort", false);
  store->WriteBool("LogEnabled", logging);
  int32_t interval = 0;
  if (!sim->state().connection.InitCodeurs(interval, 0, 0.8, 0.1))
    throw std::runtime_error("no connection to the simulator");
  return sim;
}

bool Update(zelt::DriverState& state) {
  state.log.TraceBegin("RetrieveDataAlphaDelta");
  const bool ok = state.connection.RetrieveDataAlphaDelta();
  state.log.TraceEnd("RetrieveDataAlphaDelta");
  return ok;
}

void MeasureUpdates(bool logging) {
  auto sim = Connect(logging);
  std::vector<double> ratios;
  std::vector<double> millis;
  int bytes = 0;
  for (int i = 0; i < kUpdates; ++i) {
    const size_t before = sim->AllOrders().size();
    const auto start = std::chrono::steady_clock::now();
    Update(sim->state());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The order log is written as each order arrives: wait for the last line to be there.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const SimDriver::Orders orders = sim->AllOrders();
    bytes = 0;
    for (size_t k = before; k < orders.size(); ++k) bytes += OrderBytes(orders[k].name);
    millis.push_back(ms);
    ratios.push_back(ms / (bytes * kWireMsPerByte));
  }
  std::printf(
      "log %-3s  %d updates, %d bytes each (%.1f ms on the wire): median %.2f ms, "
      "p95 %.2f ms; ratio median %.3f, p95 %.3f\n",
      logging ? "on" : "off", kUpdates, bytes, bytes * kWireMsPerByte, Percentile(millis, 0.5),
      Percentile(millis, 0.95), Percentile(ratios, 0.5), Percentile(ratios, 0.95));
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void MeasureIdle(int seconds) {
  auto sim = Connect(false);
  zelt::DriverState& state = sim->state();
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < seconds; ++i) {
    const auto next = start + std::chrono::seconds(i + 1);
    // A host's message loop: the window timers tick while it waits.
    while (std::chrono::steady_clock::now() < next) {
      state.mainThread.PumpMessages();
      std::this_thread::sleep_until(
          std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
    Update(state);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double share = (CpuSeconds() - cpuBefore) / wall;
  std::printf(
      "idle: connected and polled once a second for %d s: CPU %.3f %% of one core "
      "(ratio to the 0.5 %% goal %.3f)\n",
      seconds, share * 100, share * 100 / 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
  try {
    MeasureUpdates(false);
    MeasureUpdates(true);
    MeasureIdle(seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_position_update: %s\n", e.what());
    return 1;
  }
  return 0;
}
