// The connection's console at work on a scripted controller: shown through the Ui seam,
// refreshed by its one-second timer from the console values, the PEC requests, the raw Delta
// move, and the PEC file load and save over the port.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "config/pec_file.h"
#include "console/console_control.h"
#include "host/driver_state.h"
#include "support/scripted_controller.h"

namespace zelt::motion {
namespace {

using Strings = std::vector<std::string>;

// Fixture whose constructor creates the console window and its timer, so each test starts with a
// console present. `state` is a reference into `driver`, so it must stay declared after `driver`;
// members are initialised in declaration order.
class ConsoleAtWork : public ::testing::Test {
 protected:
  ConsoleAtWork() {
    state.consoleWindow.Create();
    state.consoleTimer.Create();
  }

  // Advancing the clock alone delivers nothing. Pumping the main thread's messages is what runs
  // the one-second timer tick, so a test sees exactly one refresh per call.
  void Second() {
    driver.clock.AdvanceMicroseconds(1000000);
    driver.mainThread.PumpMessages();
  }

  test::ScriptedController driver;
  DriverState& state = *driver.state;
};

TEST_F(ConsoleAtWork, ShownItRefreshesTheInfosPageEachSecondUntilHidden) {
  state.console.values.With([](diag::InfosConsoleVar& v) { v.alphaCounter = 1234; });
  // Show renders once right away, so texts[0] already carries the counter value set before Show.
  ASSERT_TRUE(state.consoleControl.Show());
  ASSERT_EQ(driver.ui.forms.size(), 1u);
  const auto& window = *driver.ui.forms[0];
  EXPECT_EQ(window.caption, "Console ZELT");
  EXPECT_NE(window.texts[0].find("1234"), std::string::npos);

  state.console.values.With([](diag::InfosConsoleVar& v) { v.alphaCounter = 98765; });
  // One tick adds exactly one more rendering, holding the counter value changed since the first
  // one.
  Second();
  ASSERT_EQ(window.texts.size(), 2u);
  EXPECT_NE(window.texts[1].find("98765"), std::string::npos);

  state.consoleControl.Hide();
  EXPECT_TRUE(window.closed);
  // After Hide the timer no longer refreshes, so a further second adds no text.
  Second();
  EXPECT_EQ(window.texts.size(), 2u);
}

TEST_F(ConsoleAtWork, TheRefreshMessageUpdatesTheShownConsoleAsATickDoes) {
  ASSERT_TRUE(state.consoleControl.Show());
  const auto& window = *driver.ui.forms[0];
  state.console.values.With([](diag::InfosConsoleVar& v) { v.alphaCounter = 4321; });
  state.consoleControl.Form().UpdateAsked();  // the view's WM_USER + 100, between two ticks
  // The refresh request renders at once, without waiting for a tick.
  ASSERT_EQ(window.texts.size(), 2u);
  EXPECT_NE(window.texts[1].find("4321"), std::string::npos);
  state.consoleWindow.Free();
  state.consoleControl.Form().UpdateAsked();  // no console: nothing
  EXPECT_EQ(window.texts.size(), 2u);
}

TEST_F(ConsoleAtWork, WithoutAConsoleShowAnswersFalseAndAClosedConnectionStopsTheRefresh) {
  ASSERT_TRUE(state.consoleControl.Show());
  state.consoleWindow.Free();  // the connection closed, its timer not yet freed
  // The next tick finds the console window gone, closes the form and stops the timer on its own.
  Second();
  EXPECT_TRUE(driver.ui.forms[0]->closed);
  EXPECT_FALSE(state.consoleTimer.Running());
  // Show checks for the console window first and answers false without opening a form.
  EXPECT_FALSE(state.consoleControl.Show());
}

TEST_F(ConsoleAtWork, PecPageFollowsTheLibrarysPecAndItsRequestsQueue) {
  state.settings.PEC_Activated = true;
  state.consoleControl.Show();
  // While the setting's PEC is on, the PEC page is disabled and its clicks leave the request flags
  // untouched.
  EXPECT_FALSE(state.consoleWindow.Model()->PecPageEnabled());
  state.consoleControl.RecordPecClicked();
  EXPECT_FALSE(state.console.requests.Get().record);

  state.settings.PEC_Activated = false;
  // Once the setting is cleared, a tick re-enables the page before the clicks below.
  Second();
  state.consoleControl.RecordPecClicked();
  state.consoleControl.ErasePecClicked();
  state.consoleControl.ActivatePecClicked();
  // Each click only sets its flag in the shared requests; none of them sends anything by itself.
  const diag::PecRequests r = state.console.requests.Get();
  EXPECT_TRUE(r.record && r.erase && r.activate);
  EXPECT_FALSE(r.deactivate);
  EXPECT_TRUE(driver.Orders(true).empty());  // the periodic update sends them
}

TEST_F(ConsoleAtWork, DeltaMoveSendsTheEditsIntegerOnly) {
  // Text that is empty or not an integer is rejected before any order is sent.
  state.consoleControl.SendDeltaClicked("abc");
  state.consoleControl.SendDeltaClicked("");
  EXPECT_TRUE(driver.Orders().empty());
  state.consoleControl.SendDeltaClicked("-250");
  EXPECT_EQ(driver.Orders(), Strings{"1 p"});
  // With the link closed, a valid value sends nothing more.
  state.link.Close();
  state.consoleControl.SendDeltaClicked("5");
  EXPECT_EQ(driver.Orders(), Strings{"1 p"});
}

TEST_F(ConsoleAtWork, PecFileLoadWritesTheHundredWordsAndASaveWithoutRepliesWritesNoFile) {
  const std::string path = driver.documents.path() + "/pec.ini";
  config::PecMemory memory{};
  memory[0] = 0x34;
  memory[1] = 0x12;
  config::WritePecFile(path, memory);
  // A load sends one order per table word, 100 in all, and the scripted controller records each
  // one as "0 L".
  ASSERT_TRUE(state.consoleControl.LoadPecFile(path));
  const Strings orders = driver.Orders();
  EXPECT_EQ(orders.size(), 100u);
  EXPECT_TRUE(std::all_of(orders.begin(), orders.end(), [](auto& o) { return o == "0 L"; }));

  // The scripted controller acknowledges without the reply byte: a cut-off reply.
  const std::string saved = driver.documents.path() + "/saved.ini";
  try {
    state.consoleControl.SavePecFile(saved);
    FAIL() << "saved without replies";
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Sauvegarde PEC impossible : pas de réponse de ZELT32 pour l'adresse 49, fichier non "
              "écrit !");
  }
  EXPECT_FALSE(std::ifstream(saved).good());

  // A file that is no table never reaches the controller's recorded one.
  const std::string wrong = driver.documents.path() + "/notes.txt";
  // A file that is not a PEC table fails while it is read, so the order count stays the same as
  // before.
  std::ofstream(wrong) << "guiding log, night of the 3rd\n";
  const size_t before = driver.Orders().size();
  EXPECT_THROW(state.consoleControl.LoadPecFile(wrong), DriverError);
  EXPECT_EQ(driver.Orders().size(), before);

  driver.silent = true;
  // A silent controller makes the load fail. With the link closed, the save fails with the
  // connection message instead.
  EXPECT_THROW(state.consoleControl.LoadPecFile(path), DriverError);
  state.link.Close();
  try {
    state.consoleControl.SavePecFile(saved);
    FAIL();
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()), "Commande ZELT32 impossible : pas de connexion !");
  }
}

}  // namespace
}  // namespace zelt::motion
