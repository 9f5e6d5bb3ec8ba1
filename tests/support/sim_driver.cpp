/*
 * Starts the simulator as a child process in a temporary folder and builds a DriverState on the
 * system seams, with COM1 in a process-wide port map pointing at the simulator's link. The
 * constructor's steps run in a fixed order. The simulator must report ready before its ready text
 * can give the TCP address for the port map. ZELT32_PORTS_DIR must be set before the connection
 * opens COM1. Tests then read the simulator's order log through AllOrders, Actions or
 * WaitForActions. The destructor closes the connection and destroys the state before it stops the
 * simulator.
 */
#include "support/sim_driver.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/clock.h"
#include "platform/hires_backend.h"
#include "platform/main_thread.h"
#include "platform/serial_port.h"
#include "platform/version.h"
#include "platform/window_timers.h"
#include "support/log_texts.h"

namespace zelt::test {
namespace {

// The first three fields are time, axis and name, and every later word except "unanswered" joins
// the arguments with single spaces. For example, "1200 0 Goto 80 00 01 2C unanswered" gives us
// 1200, axis 0, name "Goto", arguments "80 00 01 2C" and answered false.
SimDriver::Order ParseOrder(const std::string& line) {
  std::istringstream in(line);
  SimDriver::Order order;
  in >> order.us >> order.axis >> order.name;
  std::string word;
  while (in >> word) {
    if (word == "unanswered") {
      order.answered = false;
    } else {
      if (!order.arguments.empty()) order.arguments += ' ';
      order.arguments += word;
    }
  }
  return order;
}

}  // namespace

SimDriver::SimDriver(const Options& options)
    : orderLog_(folder_.path() + "/orders.log"), truthFile_(folder_.path() + "/truth") {
  const std::string link = folder_.path() + "/link";
  // The link option is put at the front, then the order log, then the truth file when asked for,
  // and the test's own simulator arguments come last.
  std::vector<std::string> arguments = {"--order-log", orderLog_};
  if (options.truth) arguments.insert(arguments.end(), {"--truth", truthFile_});
  if (options.overTcp)
    arguments.insert(arguments.begin(), {"--tcp", "0"});
  else
    arguments.insert(arguments.begin(), {"--pty", link});
  arguments.insert(arguments.end(), options.simArguments.begin(), options.simArguments.end());
  sim_.emplace(arguments, folder_.path());
  // WaitReady waits up to 10 s, and the error carries the simulator's standard error text.
  if (!sim_->WaitReady()) throw std::runtime_error("simulator not ready: " + sim_->ErrorOutput());

  const std::string ports = folder_.path() + "/ports";
  std::filesystem::create_directory(ports);
  // A converter's entry is a symbolic link whose target is "tcp:HOST:PORT".
  const std::string ready = sim_->ReadyText();
  std::filesystem::create_symlink(
      options.overTcp ? "tcp:" + ready.substr(ready.find(' ') + 1) : link, ports + "/com1");
  ::setenv("ZELT32_PORTS_DIR", ports.c_str(), 1);

  const std::string documents = folder_.path() + "/documents";
  std::filesystem::create_directory(documents);
  // The non-null seams in the options replace the RecordingUi member and the system's serial ports
  // and hi-res backend.
  const PlatformSeams seams{
      platform::SystemClock(),
      platform::SystemMainThread(),
      options.ui ? *options.ui : static_cast<platform::Ui&>(ui_),
      documents,
      settings_,
      options.serialPorts ? *options.serialPorts : platform::SystemSerialPorts(),
      options.hiResBackend ? *options.hiResBackend : platform::SystemHiResBackend(),
      platform::SystemWindowTimers(),
      &platform::ReadVersionString};
  state_ = std::make_unique<DriverState>(seams);
  DriverState& state = *state_;
  state.log.SetEnabled(options.logEnabled);
  // These port settings are written even when openPort is false, so a test that opens the port
  // later finds them set.
  config::LinkSettings& port = state.link.settings();
  port.port = 1;
  port.readTimeoutMs = options.readTimeoutMs;
  port.writeTimeoutMs = options.writeTimeoutMs;

  // The correction rates are half of sidereal, about 26.74 of the sidereal 53.48 microsteps per
  // second. Slow pointing is 16 times sidereal.
  SpeedRecord& speeds = state.settings.SpeedIntZELT;
  speeds.Resol_AD = speeds.Resol_DEC = kResolution;
  speeds.V_Guidage_AD = speeds.V_Sideral_AD = kSiderealRate;
  state.trackingRate.Set(kSiderealRate);
  speeds.V_Corr_P_AD = speeds.V_Corr_M_AD = speeds.V_Corr_P_DEC = speeds.V_Corr_M_DEC =
      kSiderealRate / 2;
  speeds.V_Point_L_AD = speeds.V_Point_L_DEC = 16 * kSiderealRate;
  speeds.V_Point_R_AD = speeds.V_Point_R_DEC = kFastPointingRate;

  if (options.openPort && !state.connection.Open(1))
    throw std::runtime_error("COM1 does not open on the simulator's link");
}

// The connection is closed while the simulator still serves its link. Stop then sends SIGINT and
// waits up to 10 s.
SimDriver::~SimDriver() {
  if (state_) {
    state_->connection.Close();
    state_.reset();
  }
  if (sim_) sim_->Stop();
}

SimDriver::Orders SimDriver::AllOrders() const {
  std::ifstream in(orderLog_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  Orders orders;
  // Only whole lines: the simulator may be writing the last one.
  size_t start = 0;
  // Only text ended by '\n' is parsed and empty lines are skipped, so "a\n\nb" yields only "a".
  for (size_t end = all.find('\n'); end != std::string::npos; end = all.find('\n', start)) {
    if (end > start) orders.push_back(ParseOrder(all.substr(start, end - start)));
    start = end + 1;
  }
  return orders;
}

SimDriver::Orders SimDriver::Actions() const {
  Orders actions;
  for (Order& order : AllOrders())
    if (order.name != "StatusQuery") actions.push_back(std::move(order));
  return actions;
}

bool SimDriver::WaitForActions(const std::function<bool(const Orders&)>& done,
                               std::chrono::milliseconds bound) const {
  // done is checked before the deadline, so a zero bound still tests once. After that the log is
  // polled every 2 ms.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (done(Actions())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> SimDriver::LogTexts() const {
  return test::LogTexts(state_->log);
}

}  // namespace zelt::test
