// The port search against the simulator program on a pty mapped as COM1: the short probe
// attempts find a real controller, a slow one is not passed over for a quick one after it, and a
// cancel on a silent one stops the probe under way.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/driver_state.h"
#include "setup/search_window.h"
#include "support/scripted_ui.h"
#include "support/sim_driver.h"
#include "support/sim_process.h"
#include "support/temp_folder.h"

namespace zelt::link {
namespace {

using test::SimDriver;

size_t StatusOrders(const SimDriver& sim) {
  size_t count = 0;
  for (const SimDriver::Order& order : sim.AllOrders())
    if (order.name == "StatusQuery") ++count;
  return count;
}

TEST(PortSearchWithSimulator, FindsTheControllerAfterAMissingPort) {
  SimDriver::Options options;
  options.openPort = false;
  SimDriver sim(options);
  test::ScriptedUi ui;
  bool cancelled = true;
  SearchWindow window(sim.state().link.exchange(), {"2", "1"}, 0, 500, cancelled);
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_TRUE(window.ControllerFound());
  EXPECT_EQ(window.NumCom(), 1);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(StatusOrders(sim), 1u);
}

// A controller behind a slow converter (its replies 2 s late, within the 3 s read time-out the
// configured-port path waits for) on COM1, a quick one on COM2: the probes run at the same time
// and COM2 answers first, but the search takes COM1, as one port after the other would.
TEST(PortSearchWithSimulator, ASlowControllerIsNotPassedOverForAQuickOneAfterIt) {
  SimDriver::Options options;
  options.openPort = false;
  SimDriver sim(options);
  test::TempFolder slowFolder;
  const std::string slowLink = slowFolder.path() + "/link";
  test::SimProcess slow({"--pty", slowLink, "--delay", "2000"}, slowFolder.path());
  ASSERT_TRUE(slow.WaitReady());
  const std::string ports = sim.folder() + "/search-ports";
  std::filesystem::create_directory(ports);
  std::filesystem::create_symlink(slowLink, ports + "/com1");
  std::filesystem::create_symlink(sim.folder() + "/link", ports + "/com2");
  const char* former = ::getenv("ZELT32_PORTS_DIR");
  const std::string restore = former ? former : "";
  ::setenv("ZELT32_PORTS_DIR", ports.c_str(), 1);
  test::ScriptedUi ui;
  bool cancelled = true;
  SearchWindow window(sim.state().link.exchange(), {"1", "2"}, 0, 500, cancelled);
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  ::setenv("ZELT32_PORTS_DIR", restore.c_str(), 1);
  EXPECT_TRUE(window.ControllerFound());
  EXPECT_EQ(window.NumCom(), 1);
  // COM2 was probed meanwhile and answered its first order.
  EXPECT_EQ(StatusOrders(sim), 1u);
}

TEST(PortSearchWithSimulator, CancelOnASilentControllerStopsTheProbeUnderWay) {
  SimDriver::Options options;
  options.simArguments = {"--silent-axis", "0"};
  options.openPort = false;
  SimDriver sim(options);
  test::ScriptedUi ui;
  bool cancelled = false;
  SearchWindow window(sim.state().link.exchange(), {"1", "2"}, 0, 500, cancelled);
  ui.whileModal = [&](platform::ModalDialog& dialog) {
    if (dialog.Prompt() == "Recherche ZELT32 sur COM 1" && StatusOrders(sim) > 0 &&
        window.CancelEnabled())
      dialog.Choose(0);
  };
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_FALSE(window.ControllerFound());
  EXPECT_TRUE(cancelled);
  // The cancel cut the exchange under way: one attempt written at most after the first.
  EXPECT_LE(StatusOrders(sim), 2u);
  EXPECT_EQ(ui.dialogs[0].prompts.back(), "Recherche ZELT32 sur COM 1");
}

}  // namespace
}  // namespace zelt::link
