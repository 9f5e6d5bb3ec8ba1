// The port search against the simulator program on a pty mapped as COM1: the short probe
// attempts find a real controller, and a cancel on a silent one stops the probe under way.
#include <gtest/gtest.h>

#include "host/driver_state.h"
#include "setup/search_window.h"
#include "support/scripted_ui.h"
#include "support/sim_driver.h"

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
  TForm_scan_zelt window(sim.state().link.exchange(), {"2", "1"}, 0, 500, cancelled);
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_TRUE(window.Found_ZELT());
  EXPECT_EQ(window.NumCom(), 1);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(StatusOrders(sim), 1u);
}

TEST(PortSearchWithSimulator, CancelOnASilentControllerStopsTheProbeUnderWay) {
  SimDriver::Options options;
  options.simArguments = {"--silent-axis", "0"};
  options.openPort = false;
  SimDriver sim(options);
  test::ScriptedUi ui;
  bool cancelled = false;
  TForm_scan_zelt window(sim.state().link.exchange(), {"1", "2"}, 0, 500, cancelled);
  ui.whileModal = [&](platform::ModalDialog& dialog) {
    if (dialog.Prompt() == "Recherche ZELT32 sur COM 1" && StatusOrders(sim) > 0 &&
        window.Button_Cancel_Enabled())
      dialog.Choose(0);
  };
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_FALSE(window.Found_ZELT());
  EXPECT_TRUE(cancelled);
  // The exchange under way had its three attempts at most; COM2 was never tried.
  EXPECT_LE(StatusOrders(sim), 3u);
  EXPECT_EQ(ui.dialogs[0].prompts.back(), "Recherche ZELT32 sur COM 1");
}

}  // namespace
}  // namespace zelt::link
