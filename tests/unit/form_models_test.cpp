// Each window's model driven through its form's events, as a window's view drives it, and read
// back through its table of controls, as the view reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "console/console_control.h"
#include "diag/console_state.h"
#include "host/driver_state.h"
#include "platform/form.h"
#include "pointing/flip_dialog.h"
#include "setup/configuration_entry.h"
#include "setup/mount_state_dialog.h"
#include "setup/search_window.h"
#include "setup/setup_dialog.h"
#include "support/test_driver.h"

namespace zelt {
namespace {

using platform::FormControl;
using platform::ModalResult;

// Which property of a control an Expect reads. Read turns each one into a string, so one table can
// compare texts, flags and numbers alike.
enum class Field { Visible, Enabled, Text, Caption, Checked, Item, Value, Min, Max, Background };

// One user action on a form. kind picks the FormModel call Send makes, and name is the control or
// page. text is what a Type event enters, and number carries the check state, item index or spin
// value.
struct Event {
  enum Kind { Page, Type, Leave, Check, Item, Spin, Click, Close } kind;
  std::string name;
  std::string text = {};
  int number = 0;
};
// Each builder below fills only the fields its kind uses; the rest keep their defaults, number 0
// and text empty.
Event Page(std::string name) {
  return {Event::Page, std::move(name)};
}
Event Type(std::string name, std::string text) {
  return {Event::Type, std::move(name), std::move(text)};
}
Event Check(std::string name, bool on) {
  // A check travels as 1 or 0, and Send turns it back into a bool with number != 0.
  return {Event::Check, std::move(name), {}, on ? 1 : 0};
}
Event Item(std::string name, int index) {
  return {Event::Item, std::move(name), {}, index};
}
Event Spin(std::string name, int value) {
  return {Event::Spin, std::move(name), {}, value};
}
Event Click(std::string name) {
  return {Event::Click, std::move(name)};
}
// Close names no control; Send turns it into WindowClosed, the close box's event.
Event Close() {
  return {Event::Close, ""};
}

// One expected reading: the named control's field must read back as value, in the string form Read
// produces.
struct Expect {
  std::string control;
  Field field;
  std::string value;
};

// Which window a Case opens. Open builds a dialog object for each one except Console, which it
// reaches through the driver state.
enum class Form { Setup, MountState, FlipRed, FlipGreen, Search, Console };

// One scenario: the events are sent in order, then after is compared with the final table.
// duringBox, page and consoleTimer are checked only when set. result is checked whenever Open set
// dialog, so a dialog case that gives none must leave the result at None.
struct Case {
  const char* what;
  Form form;
  std::vector<Event> events;
  std::vector<Expect> after;
  std::vector<Expect> duringBox = {};  // read while the last message box was on the screen
  std::string page = {};               // the page shown afterwards
  ModalResult result = ModalResult::None;
  int statusByte = 0;                     // the console: the controller's full status byte
  std::optional<bool> consoleTimer = {};  // the console: its timer runs afterwards
};

// gtest prints a failing parameter through this overload, so a failure names the case by its
// description.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

// Flags read as "1" or "0" and indexes and numbers in decimal, so every expectation is written as
// a string.
std::string Read(const FormControl& c, Field field) {
  switch (field) {
    case Field::Visible:
      return c.visible ? "1" : "0";
    case Field::Enabled:
      return c.enabled ? "1" : "0";
    case Field::Text:
      return c.text;
    case Field::Caption:
      return c.caption;
    case Field::Checked:
      return c.checked ? "1" : "0";
    case Field::Item:
      return std::to_string(c.itemIndex);
    case Field::Value:
      return std::to_string(c.value);
    case Field::Min:
      return std::to_string(c.min);
    case Field::Max:
      return std::to_string(c.max);
    // The background prints as six uppercase hexadecimal digits, such as FFFFFF, the form the
    // cases expect.
    case Field::Background: {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%06X", c.background);
      return hex;
    }
  }
  // Reached only for a field value outside the enum; it keeps every path returning.
  return {};
}

// Indexes the table by name, so with duplicate names the last control wins. A missing expected
// control fails fatally with its name and ends this Compare, not the whole test.
void Compare(const std::vector<FormControl>& controls, const std::vector<Expect>& expected) {
  std::map<std::string, const FormControl*> named;
  for (const FormControl& c : controls) named[c.name] = &c;
  for (const Expect& e : expected) {
    const auto found = named.find(e.control);
    ASSERT_NE(found, named.end()) << e.control;
    EXPECT_EQ(Read(*found->second, e.field), e.value) << e.control;
  }
}

// Routes an Event to the FormModel call a view would make for it; each branch returns that call's
// void result.
void Send(platform::FormModel& form, const Event& e) {
  switch (e.kind) {
    case Event::Page:
      return form.PageSelected(e.name);
    case Event::Type:
      return form.TextTyped(e.name, e.text);
    case Event::Leave:
      return form.FocusLeft(e.name);
    case Event::Check:
      return form.CheckSet(e.name, e.number != 0);
    case Event::Item:
      return form.ItemSelected(e.name, e.number);
    case Event::Spin:
      return form.SpinSet(e.name, e.number);
    case Event::Click:
      return form.ButtonClicked(e.name);
    case Event::Close:
      return form.WindowClosed();
  }
}

// Entries are positional: events, the table after them, then the readings during the last box, the
// page shown, the modal result, the console's status byte and its timer state. A case that needs a
// later member writes empty braces for the earlier ones.
const Case kCases[] = {
    {"setup: a German mount shows its groups in place of the fork's",
     Form::Setup,
     {Page("TabSheetPointage"), Item("RadioGroupTypeMonture", 1)},
     {{"GroupBoxMontureAllemande", Field::Visible, "1"},
      {"GroupBoxMontureFourche", Field::Visible, "0"},
      {"GroupBox_aide_allemande1", Field::Visible, "1"},
      {"GroupBox_aide_fourche", Field::Visible, "0"},
      {"RadioGroupTypeMonture", Field::Item, "1"}},
     {},
     "TabSheetPointage"},
    {"setup: the critical hour angles bound the flip hour angle",
     Form::Setup,
     {Spin("SpinEdit_Angle_horaire_critique_Est", -60),
      Spin("SpinEdit_Angle_horaire_critique_Ouest", 120),
      Spin("SpinEdit_Angle_horaire_Retournement", 90),
      Spin("SpinEdit_Angle_horaire_critique_Ouest", 30),
      Spin("SpinEdit_Angle_horaire_critique_Est", -400)},
     {{"SpinEdit_Angle_horaire_Retournement", Field::Value, "30"},
      {"SpinEdit_Angle_horaire_Retournement", Field::Min, "-360"},
      {"SpinEdit_Angle_horaire_Retournement", Field::Max, "30"},
      {"SpinEdit_Angle_horaire_critique_Est", Field::Value, "-360"}}},
    {"setup: a letter typed in a number edit is refused on a red background",
     Form::Setup,
     {Type("NbreEditBacklash", "12"), Type("NbreEditBacklash", "12x")},
     {{"NbreEditBacklash", Field::Text, ""}, {"NbreEditBacklash", Field::Background, "FFFFFF"}},
     {{"NbreEditBacklash", Field::Background, "FF4444"}}},
    {"setup: the PEC terms follow their check box; the log question's cancel unchecks",
     Form::Setup,
     {Check("CheckBoxActivatePEC", true), Check("CheckBoxLogFile", true)},
     {{"NbreEditAmplitude_PEC_3", Field::Enabled, "1"}, {"CheckBoxLogFile", Field::Checked, "0"}}},
    {"setup: Evaluer enables Utiliser; a drop-down with an edit shows the chosen item",
     Form::Setup,
     {Page("TabSheetCalcul"), Click("Button_Evaluer"), Item("ComboBoxNumCOM", 1)},
     {{"Button_Utiliser", Field::Enabled, "1"},
      {"LabelResolAlpha", Field::Caption, "Résolution codeur = 9216000 µPas/tour 0.14 \"/µpas"},
      {"ComboBoxNumCOM", Field::Text, "4"}},
     {},
     "TabSheetCalcul"},
    {"setup: OK closes it", Form::Setup, {Click("Button1")}, {}, {}, {}, ModalResult::Ok},
    {"mount state: not flipped shows the tube west",
     Form::MountState,
     {Item("RadioGroupEtatTelescope", 1), Click("validation")},
     {{"LabelTubeOuest", Field::Visible, "1"},
      {"LabelTubeEst", Field::Visible, "0"},
      {"Image_Zenith_Ouest", Field::Visible, "1"},
      {"Image_Pied_HemisphereSud", Field::Visible, "1"},
      {"Image_Pied", Field::Visible, "0"}},
     {},
     {},
     ModalResult::Ok},
    {"flip, red: Renoncer gives up",
     Form::FlipRed,
     {Click("ButtonLeft")},
     {{"ButtonLeft", Field::Caption, "Renoncer"}, {"LabelTitre", Field::Caption, "Attention !"}},
     {},
     {},
     ModalResult::Cancel},
    {"flip, green: Confirmer goes ahead",
     Form::FlipGreen,
     {Click("ButtonLeft")},
     {{"ButtonRight", Field::Caption, "Annuler"}},
     {},
     {},
     ModalResult::Ok},
    {"search: cancel shows Patientez on a disabled button",
     Form::Search,
     {Click("Button_Cancel")},
     {{"Button_Cancel", Field::Caption, "Patientez...."},
      {"Button_Cancel", Field::Enabled, "0"},
      {"Panel_Info", Field::Caption, "Recherche ZELT32 sur COM "}}},
    {"console: status 0, every PEC button usable",
     Form::Console,
     {Page("TabSheetPEC")},
     {{"ButtonActiverPEC", Field::Caption, "Activer"},
      {"ButtonActiverPEC", Field::Enabled, "1"},
      {"ButtonSauverPEC", Field::Enabled, "1"},
      {"Panel_info_pec", Field::Caption, "Correction ZELT des erreurs périodiques inactive"}},
     {},
     "TabSheetPEC",
     ModalResult::None,
     0,
     true},
    {"console: status 1, only Désactiver",
     Form::Console,
     {},
     {{"ButtonActiverPEC", Field::Caption, "Désactiver"},
      {"ButtonActiverPEC", Field::Enabled, "1"},
      {"ButtonEnregistrerPEC", Field::Enabled, "0"},
      {"ButtonCHargerPEC", Field::Enabled, "0"}},
     {},
     "TabSheetInfo",
     ModalResult::None,
     1},
    {"console: status 2, every PEC button disabled",
     Form::Console,
     {},
     {{"ButtonActiverPEC", Field::Caption, "Désactiver"},
      {"ButtonActiverPEC", Field::Enabled, "0"},
      {"ButtonEffacerMem", Field::Enabled, "0"},
      {"Panel_info_pec", Field::Caption, "En attente du passage à zéro pour synchronisation!"}},
     {},
     "TabSheetInfo",
     ModalResult::None,
     2},
    {"console: the close box stops the timer",
     Form::Console,
     {Close()},
     {},
     {},
     "TabSheetInfo",
     ModalResult::None,
     0,
     false},
};

// Fixture that keeps the opened form alive in one owning pointer for the test. dialog points at
// the same object when the form is a modal dialog and stays null for the console.
class FormModels : public ::testing::TestWithParam<Case> {
 protected:
  // The form of the case, shown as its view would show it.
  platform::FormModel& Open(const Case& c) {
    // Every dialog case returns inside the switch; only Form::Console breaks out to the console
    // setup below.
    switch (c.form) {
      case Form::Setup:
        setup = std::make_unique<config::SetupDialog>(driver.ui, 0.8, "/docs");
        // The port drop-down gets the items "3" and "4", so selecting index 1 shows "4" as its
        // text, as the Evaluer case expects.
        setup->AddItem("ComboBoxNumCOM", "3");
        setup->AddItem("ComboBoxNumCOM", "4");
        setup->creating = false;
        dialog = setup.get();
        return *setup;
      case Form::MountState:
        // With -0.6, the mount-state case expects Image_Pied_HemisphereSud shown and Image_Pied
        // hidden.
        mountState = std::make_unique<config::MountStateDialog>(-0.6);
        dialog = mountState.get();
        return *mountState;
      case Form::FlipRed:
      case Form::FlipGreen:
        flip = std::make_unique<pointing::FlipDialog>(
            c.form == Form::FlipRed ? pointing::FlipColour::Red : pointing::FlipColour::Green);
        dialog = flip.get();
        return *flip;
      case Form::Search:
        search = std::make_unique<link::SearchWindow>(
            driver.state->link.exchange(), std::vector<std::string>{"3"}, 0, 100, cancelled);
        dialog = search.get();
        return *search;
      case Form::Console:
        break;
    }
    // The console reads its status from the shared console values. The case's byte is therefore
    // written there, into both the full byte and the nibble, before Show builds the form.
    DriverState& state = *driver.state;
    state.consoleWindow.Create();
    state.consoleTimer.Create();
    state.console.values.With([&](diag::InfosConsoleVar& v) {
      v.statusByte = c.statusByte;
      v.statusNibble = c.statusByte;
    });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function returning
    // a reference. A failed Show is recorded and the form is still returned.
    EXPECT_TRUE(state.consoleControl.Show());
    return state.consoleControl.Form();
  }

  // Declared first, so it is destroyed after the forms that use its Ui and state.
  test::TestDriver driver;
  std::unique_ptr<config::SetupDialog> setup;
  std::unique_ptr<config::MountStateDialog> mountState;
  std::unique_ptr<pointing::FlipDialog> flip;
  std::unique_ptr<link::SearchWindow> search;
  // Non-owning; it stays null for the console, whose case has no modal result to check.
  platform::ModalDialog* dialog = nullptr;
  bool cancelled = false;
};

TEST_P(FormModels, EventsChangeTheTable) {
  const Case& c = GetParam();
  platform::FormModel& form = Open(c);
  std::vector<FormControl> duringBox;
  // The message-box hook copies the table each time a question is asked, so duringBox ends up
  // holding the table from the last box shown.
  driver.ui.onAsk = [&](const platform::MessageQuestion&) { duringBox = form.Controls(); };
  // Any log_file question is answered with cancel, which is why the PEC case finds CheckBoxLogFile
  // unchecked.
  driver.ui.Answer("log_file", "cancel");
  for (const Event& e : c.events) Send(form, e);

  Compare(form.Controls(), c.after);
  if (!c.duringBox.empty()) {
    // A case that expects readings during a box fails if no box appeared, rather than comparing
    // against an empty table.
    ASSERT_FALSE(duringBox.empty()) << "no box was shown";
    Compare(duringBox, c.duringBox);
  }
  if (!c.page.empty()) {
    EXPECT_EQ(form.ActivePage(), c.page);
  }
  if (dialog != nullptr) {
    // Every dialog case checks its result, so a case with no expected result needs the dialog
    // still at None.
    EXPECT_EQ(dialog->Result(), c.result);
  }
  if (c.consoleTimer) {
    EXPECT_EQ(driver.state->consoleTimer.Running(), *c.consoleTimer);
  }
}

// Cases are named by index, because gtest names cannot hold the spaces and punctuation in their
// descriptions.
INSTANTIATE_TEST_SUITE_P(EachWindow, FormModels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// The console is 355 high on its first page and 213 on the PEC page. The record and erase buttons
// each set a flag in the shared request queue.
TEST(ConsoleForm, PageSetsTheHeightAndTheButtonsQueueTheirRequests) {
  test::TestDriver driver;
  DriverState& state = *driver.state;
  state.consoleWindow.Create();
  state.consoleTimer.Create();
  ASSERT_TRUE(state.consoleControl.Show());
  motion::ConsoleForm& form = state.consoleControl.Form();
  EXPECT_EQ(form.Look().clientHeight, 355);
  form.PageSelected("TabSheetPEC");
  EXPECT_EQ(form.Look().clientHeight, 213);
  form.ButtonClicked("ButtonEnregistrerPEC");
  form.ButtonClicked("ButtonEffacerMem");
  EXPECT_TRUE(state.console.requests.Get().record);
  EXPECT_TRUE(state.console.requests.Get().erase);

  // The library's PEC disables the page; its buttons then queue nothing.
  state.settings.PEC_Activated = true;
  state.consoleControl.Refresh();
  // Clears the queued requests so the next click can be seen to queue nothing new.
  state.console.requests.With([](diag::PecRequests& r) { r = {}; });
  form.ButtonClicked("ButtonEnregistrerPEC");
  EXPECT_FALSE(state.console.requests.Get().record);
  // After the refresh, both the PEC page and one of its buttons must read disabled.
  for (const FormControl& c : form.Controls()) {
    if (c.name == "TabSheetPEC" || c.name == "ButtonEffacerMem") {
      EXPECT_FALSE(c.enabled) << c.name;
    }
  }
}

// A window closed by the user is not freed by its own close event. The next Show closes the old
// form and makes a second one, and the timer runs on.
TEST(ConsoleForm, AClosedWindowIsMadeAgainByTheNextShow) {
  test::TestDriver driver;
  DriverState& state = *driver.state;
  state.consoleWindow.Create();
  state.consoleTimer.Create();
  ASSERT_TRUE(state.consoleControl.Show());
  ASSERT_EQ(driver.ui.forms.size(), 1u);
  driver.ui.forms[0]->shown = false;  // the user closed it
  state.consoleControl.Form().WindowClosed();
  EXPECT_FALSE(driver.ui.forms[0]->closed);  // freed later, not from its own close box
  ASSERT_TRUE(state.consoleControl.Show());
  EXPECT_TRUE(driver.ui.forms[0]->closed);
  ASSERT_EQ(driver.ui.forms.size(), 2u);
  EXPECT_TRUE(state.consoleTimer.Running());
}

// The first file question gets no queued answer and counts as a cancel. The second gets a path,
// but loading fails with no connection, which leaves exactly one message.
TEST(ConsoleForm, PecFileButtonsAskForAFileAndACancelDoesNothing) {
  test::TestDriver driver;
  DriverState& state = *driver.state;
  state.consoleWindow.Create();
  state.consoleTimer.Create();
  ASSERT_TRUE(state.consoleControl.Show());
  motion::ConsoleForm& form = state.consoleControl.Form();
  form.PageSelected("TabSheetPEC");
  form.ButtonClicked("ButtonSauverPEC");  // cancelled: no answer queued
  driver.ui.AnswerFile("pec_file", driver.documents.path() + "/pec.ini");
  form.ButtonClicked("ButtonCHargerPEC");  // no connection: the failure is shown
  ASSERT_EQ(driver.ui.fileQuestions.size(), 2u);
  EXPECT_TRUE(driver.ui.fileQuestions[0].save);
  EXPECT_FALSE(driver.ui.fileQuestions[1].save);
  EXPECT_EQ(driver.ui.fileQuestions[1].filter, "INI|*.INI");
  ASSERT_EQ(driver.ui.messages.size(), 1u);
  EXPECT_EQ(driver.ui.messages[0], motion::kNoConnectionText);
}

// The configuration entry gives the setup dialog the Ui's file dialog for Sauver and Charger.
TEST(SetupFileDialogs, SauverAndChargerUseTheChosenFile) {
  test::TestDriver driver;
  // EnterConfiguration takes its collaborators as one struct built from the test driver's parts.
  connection::ConfigurationPlaces places{driver.ui,
                                         driver.state->link.exchange(),
                                         driver.state->waiter,
                                         driver.settings,
                                         driver.documents.path(),
                                         "9.9",
                                         driver.state->log,
                                         driver.state->settings,
                                         driver.state->link.settings(),
                                         driver.state->position,
                                         driver.state->park};
  const std::string saved = driver.documents.path() + "/saved.ini";
  const std::string loaded = driver.documents.path() + "/loaded.ini";
  {
    std::ofstream out(loaded);
    // The file to load holds a different Resol_AD than the one typed, so a load can be seen to
    // replace the text.
    out << "[Parameters]\nResol_AD=1234567\n";
  }
  // Queued answers: one for the search_failed question and two file choices. The first Sauver and
  // the first Charger use the file choices, and the second Charger finds none left.
  driver.ui.Answer("search_failed", "yes");
  driver.ui.AnswerFile(connection::kParameterFileId, saved);
  driver.ui.AnswerFile(connection::kParameterFileId, loaded);
  std::string resolution;
  // whileModal runs while the setup dialog is modal, driving it as a user would and closing it
  // with Button2.
  driver.ui.whileModal = [&](platform::ModalDialog& dialog) {
    auto& form = dynamic_cast<platform::FormModel&>(dialog);
    form.TextTyped("ComboBoxNumCOM", "3");
    form.TextTyped("Edit_Resol_AD", "7654321");
    form.ButtonClicked("Button_Sauver");
    form.ButtonClicked("Button_Charger");
    form.ButtonClicked("Button_Charger");  // cancelled: nothing changes
    // Read before Button2 closes the dialog. The loaded value shows that the first Charger
    // replaced the typed text and that the cancelled second left it alone.
    resolution = dynamic_cast<config::SetupDialog&>(dialog).Text("Edit_Resol_AD");
    form.ButtonClicked("Button2");
  };
  connection::EnterConfiguration(places);
  ASSERT_EQ(driver.ui.fileQuestions.size(), 3u);
  EXPECT_EQ(driver.ui.fileQuestions[0].id, "parameter_save_file");
  EXPECT_TRUE(driver.ui.fileQuestions[0].save);
  EXPECT_FALSE(driver.ui.fileQuestions[1].save);
  // The saved file holds the typed resolution, which shows that Sauver wrote the dialog's text at
  // that moment.
  EXPECT_EQ(config::IniFile(saved).ReadInteger("Parameters", "Resol_AD", 0), 7654321);
  EXPECT_EQ(resolution, "1234567");
}

}  // namespace
}  // namespace zelt
