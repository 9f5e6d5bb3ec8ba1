// How long a connection takes when the controller is found by the port search: the start-up
// (StartUp, FindAutoPort on) on a port map of N ports of which only the last one is the
// simulator (a pty paced at 19200 baud). The other ports are simulators whose Alpha axis is
// silent (the probes listen to them for the controller's read time-out, at the same time), or
// port-map entries whose device is missing (they do not open). Goals: the controller behind 8
// silent ports in 4 s, behind 8 missing ports in 2 s, and on a single port as long as a start-up
// on the configured port (FindAutoPort off) plus the probe of that one port.
//   bench_connect_search                 1 port (and the configured port); 9 (8 silent);
//                                        9 (8 missing); 16 (15 missing)
//   bench_connect_search --silent16      also 16 ports of which 15 are silent
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/driver_state.h"
#include "support/scripted_ui.h"
#include "support/sim_driver.h"
#include "support/sim_process.h"
#include "support/temp_folder.h"

namespace {

using zelt::test::SimDriver;

enum class Others { Silent, Missing };

// A simulator whose Alpha axis never answers, on its own pty: a port that opens and stays
// silent to the search's status question.
class SilentController {
 public:
  SilentController() : link_(folder_.path() + "/link") {
    process_.emplace(std::vector<std::string>{"--pty", link_, "--silent-axis", "0"},
                     folder_.path());
    if (!process_->WaitReady()) throw std::runtime_error("no silent simulator");
  }
  const std::string& path() const { return link_; }

 private:
  zelt::test::TempFolder folder_;
  std::string link_;
  std::optional<zelt::test::SimProcess> process_;
};

// Answers every question with its default and lets the search window run as long as the
// search takes (a silent port alone costs about 27 s).
class PatientUi final : public zelt::test::ScriptedUi {
 public:
  zelt::platform::ModalResult RunModal(zelt::platform::ModalDialog& dialog) override {
    if (dialog.DialogId() != "port_search") return ScriptedUi::RunModal(dialog);
    while (dialog.Result() == zelt::platform::ModalResult::None) dialog.Idle(5);
    return dialog.Result();
  }
};

// Seconds of one start-up on `ports` ports; the simulator is the last. With `search` false, the
// start-up goes to the configured port (the simulator's) without a search.
double Connect(int ports, Others others, bool search = true) {
  SimDriver::Options options;
  options.openPort = false;
  options.logEnabled = false;
  options.simArguments = {"--pace"};
  PatientUi ui;
  options.ui = &ui;
  SimDriver sim(options);
  const std::string folder = sim.folder() + "/search-ports";
  std::filesystem::create_directory(folder);
  std::vector<std::unique_ptr<SilentController>> silent;
  for (int n = 1; n < ports; ++n) {
    const std::string entry = folder + "/com" + std::to_string(n);
    if (others == Others::Silent) {
      silent.push_back(std::make_unique<SilentController>());
      std::filesystem::create_symlink(silent.back()->path(), entry);
    } else {
      std::filesystem::create_symlink(sim.folder() + "/missing-device", entry);
    }
  }
  std::filesystem::create_symlink(sim.folder() + "/link", folder + "/com" + std::to_string(ports));
  ::setenv("ZELT32_PORTS_DIR", folder.c_str(), 1);

  auto store = sim.settingsStore().Open();
  store->WriteBool("FindAutoPort", search);
  // The search tries the configured port (COM1 by default) first, then the list.
  if (!search) store->WriteInteger("Port", ports);
  store->WriteBool("LogEnabled", false);
  int32_t interval = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool connected = sim.state().connection.StartUp(interval, 0, 0.8, 0.1);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Only the last port answers: a connection is the search's find there.
  if (!connected) throw std::runtime_error("the search found no controller");
  return seconds;
}

double Run(int ports, Others others) {
  const double seconds = Connect(ports, others);
  const int otherCount = ports - 1;
  std::printf(
      "%2d port(s), %2d %s before the controller: InitCodeurs %.2f s (%.2f s per other port)\n",
      ports, otherCount, others == Others::Silent ? "silent" : "missing", seconds,
      otherCount > 0 ? seconds / otherCount : 0.0);
  std::fflush(stdout);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const bool silent16 = argc > 1 && std::strcmp(argv[1], "--silent16") == 0;
  try {
    std::printf(
        "connection by port search: start-up time, the controller on the last port, the other "
        "ports probed at the same time\n");
    const double fixed = Connect(1, Others::Missing, false);
    std::printf(" configured port, no search: InitCodeurs %.2f s\n", fixed);
    const double one = Run(1, Others::Missing);
    const double silent = Run(9, Others::Silent);
    const double missing = Run(9, Others::Missing);
    Run(16, Others::Missing);
    if (silent16) Run(16, Others::Silent);
    // One port: the search's own share is the probe of that port (its opening's 100 ms settling
    // and one status exchange) before the start-up opens it again.
    std::printf(
        "ratios to the goals: 8 silent %.2f s / 4 s = %.3f; 8 missing %.2f s / 2 s = %.3f; "
        "1 port %.2f s / (configured port %.2f s + 0.10 s probe) = %.3f\n",
        silent, silent / 4.0, missing, missing / 2.0, one, fixed, one / (fixed + 0.10));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "connect_search: %s\n", e.what());
    return 1;
  }
  return 0;
}
