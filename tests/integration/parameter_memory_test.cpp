// "&Ecrire" and "&Lire" against the simulator: what is written survives a restart of the
// controller (its state file) and reads back as the dialog showed it.
#include "setup/parameter_memory_buttons.h"

#include <gtest/gtest.h>

#include "support/scripted_ui.h"
#include "support/sim_driver.h"
#include "support/temp_folder.h"

namespace zelt::link {
namespace {

using test::SimDriver;

// Builds simulator options that keep the controller's state in stateFile, so a second SimDriver
// started on the same file finds what the first one wrote.
SimDriver::Options WithState(const std::string& stateFile) {
  SimDriver::Options options;
  options.openPort = false;
  options.simArguments = {"--state", stateFile};
  return options;
}

TEST(ParameterMemoryWithSimulator, AWriteSurvivesARestartAndReadsBack) {
  test::TempFolder folder;
  const std::string stateFile = folder.path() + "/sim.state";
  test::ScriptedUi ui;
  const std::pair<const char*, const char*> written[] = {
      {"Edit_V_Guidage_AD", "15.041"},    {"Edit_V_Corr_P_AD", "0"},
      {"Edit_V_Corr_M_AD", "7.52"},       {"Edit_V_Point_L_AD", "240.00"},
      {"Edit_V_Point_R_AD", "40000.00"},  {"Edit_Resol_AD", "3200000"},
      {"Edit_V_Guidage_DEC", "0"},        {"Edit_V_Corr_P_DEC", "5.57"},
      {"Edit_V_Corr_M_DEC", "5.57"},      {"Edit_V_Point_L_DEC", "1280.00"},
      {"Edit_V_Point_R_DEC", "25600.00"}, {"Edit_Resol_DEC", "9216000"},
  };
  {
    // The braces end this simulator before the second one starts on the same state file, which
    // stands for a restart of the controller.
    SimDriver sim(WithState(stateFile));
    config::SetupDialog dialog(ui, 0.8, folder.path());
    dialog.SetText("ComboBoxNumCOM", "1");
    for (const auto& [field, text] : written) dialog.SetText(field, text);
    // Alpha's acceleration is left with no selection (-1); after the restart it is expected to
    // read back as index 0, while Delta's index 3 comes back unchanged.
    dialog.SetItemIndex("ComboBox_Accel_AD", -1);
    dialog.SetItemIndex("ComboBox_Accel_DEC", 3);
    dialog.SetChecked("CheckBox_DIR_AD", true);
    dialog.SetItemIndex("RadioGroup_Raquette", 1);
    WriteMemoryClicked(sim.state().link.exchange(), ui, sim.state().waiter, dialog);
    EXPECT_TRUE(ui.messages.empty());
    size_t writes = 0;
    // Only memory writes are counted, long or byte; other orders in the simulator's actions are
    // ignored.
    for (const SimDriver::Order& order : sim.Actions())
      if (order.name == "MemoryLongWrite" || order.name == "MemoryByteWrite") ++writes;
    EXPECT_EQ(writes, 20u);
  }
  SimDriver sim(WithState(stateFile));
  // A new dialog starts with no values, so every value checked below has to come from the
  // controller's memory.
  config::SetupDialog dialog(ui, 0.8, folder.path());
  dialog.SetText("ComboBoxNumCOM", "1");
  ReadMemoryClicked(sim.state().link.exchange(), ui, dialog);
  for (const auto& [field, text] : written) {
    EXPECT_EQ(dialog.Text(field), text) << field;
  }
  EXPECT_EQ(dialog.ItemIndex("ComboBox_Accel_AD"), 0);
  EXPECT_EQ(dialog.ItemIndex("ComboBox_Accel_DEC"), 3);
  EXPECT_TRUE(dialog.Checked("CheckBox_DIR_AD"));
  // CheckBox_DIR_DEC was never set, so it must read back unchecked.
  EXPECT_FALSE(dialog.Checked("CheckBox_DIR_DEC"));
  EXPECT_EQ(dialog.ItemIndex("RadioGroup_Raquette"), 1);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace zelt::link
