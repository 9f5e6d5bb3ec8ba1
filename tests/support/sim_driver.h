// A driver state connected to the simulator program: the simulator runs on a pty (or a
// loopback TCP port) in a temporary folder with its order log, the port map (ZELT32_PORTS_DIR,
// set for the whole process) names that link COM1, the connection is open on it (port and
// timers), and the state has the system's clock, main thread (the constructing thread), timers
// and serial ports, a temporary documents folder and the simulator's default rates and
// resolutions. For integration tests and benchmarks; Linux only.
// Waits use the real clock with generous bounds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/memory_settings.h"
#include "host/driver_state.h"
#include "support/sim_process.h"
#include "support/sim_truth.h"
#include "support/temp_folder.h"
#include "support/test_driver.h"
#include "support/thread_signal.h"

namespace zelt::test {

class SimDriver {
 public:
  struct Options {
    std::vector<std::string> simArguments;  // more simulator options (faults, --pace, ...)
    uint16_t readTimeoutMs = 3000;          // the port's time-outs
    uint16_t writeTimeoutMs = 500;
    bool logEnabled = true;  // the driver's log file, for LogTexts
    bool openPort = true;    // false: left to the test (a connection start-up opens it)
    // true: COM1 is the simulator's TCP port on loopback (a serial-to-network converter).
    bool overTcp = false;
    // Seams in place of the system's (benchmarks wrap them to time the calls); outlive the
    // SimDriver.
    platform::SerialPorts* serialPorts = nullptr;
    platform::HiResBackend* hiResBackend = nullptr;
    platform::Ui* ui = nullptr;  // null: a RecordingUi that closes a dialog left open after 10 s
    bool truth = false;          // the simulator writes its truth file (Truth())
  };

  // One order line of the simulator: `<µs> <axis> <Name>[ <hex arguments>][ unanswered]`.
  struct Order {
    int64_t us = 0;  // receive time of the order's last byte, since the simulator started
    int axis = 0;
    std::string name;
    std::string arguments;  // "80 00 01 2C", or empty
    bool answered = true;
  };
  using Orders = std::vector<Order>;

  // Rates of the simulator's default parameter memory, microsteps per second and per turn.
  static constexpr int32_t kResolution = 4608000;
  static constexpr double kSiderealRate = 80000000.0 / 1495904;
  static constexpr double kFastPointingRate = 50000.0;

  SimDriver() : SimDriver(Options{}) {}
  // Raises std::runtime_error when the simulator does not start or the port does not open.
  // The port settings (time-outs, port 1) are set in the link's settings either way.
  explicit SimDriver(const Options& options);
  // Closes the connection and stops the simulator.
  ~SimDriver();
  SimDriver(const SimDriver&) = delete;
  SimDriver& operator=(const SimDriver&) = delete;

  DriverState& state() { return *state_; }
  // The settings store the state opens (empty at first).
  config::MemorySettings& settingsStore() { return settings_; }
  const std::string& folder() const { return folder_.path(); }

  // Every order the simulator has received so far, in order.
  Orders AllOrders() const;
  // The same without the status questions: the orders that act on the mount.
  Orders Actions() const;
  // Polls the order log until `done` holds for Actions(); false when the bound ran out.
  bool WaitForActions(const std::function<bool(const Orders&)>& done,
                      std::chrono::milliseconds bound = kGenerousWait) const;

  // Sends a signal to the simulator without waiting (SIGSTOP: a controller that falls silent).
  void Signal(int signal) { sim_->Stop(signal, 0); }
  // Stops the simulator: the controller is unplugged (its pty goes away).
  void StopSimulator() { sim_->Stop(); }

  // The simulator's last truth snapshot (Options::truth), or nothing when there is none yet.
  std::optional<SimTruth> Truth() const { return ReadSimTruth(truthFile_); }

  // The driver's log lines (texts after the stamps).
  std::vector<std::string> LogTexts() const;

 private:
  TempFolder folder_;
  std::string orderLog_;
  std::string truthFile_;
  std::optional<SimProcess> sim_;
  RecordingUi ui_;
  config::MemorySettings settings_;
  std::unique_ptr<DriverState> state_;
};

}  // namespace zelt::test
