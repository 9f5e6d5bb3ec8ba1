// The configuration entry against the simulator on a pty mapped as COM1, with scripted answers:
// the search, the fixed port, the firmware check, and what OK and Cancel leave in the settings
// store, the settings file and the driver's memory. The search probes the ports from threads of
// its own, so these run under ThreadSanitizer too.
#include "setup/configuration_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/format.h"
#include "common/numbers.h"
#include "config/ini_file.h"
#include "support/scripted_ui.h"
#include "support/sim_driver.h"

namespace zelt::connection {
namespace {

using config::SetupDialog;
using test::SimDriver;

// Tests the configuration entry end to end. An Entry owns a SimDriver and a ScriptedUi and builds
// the ConfigurationPlaces from the simulator's state. Run installs a modal hook that answers the
// port search and drives the setup dialog, then calls EnterConfiguration. Each test then reads
// back the dialogs shown, the messages, the settings store, the settings file and the driver's
// memory. Closed leaves COM1 unopened by the connection so the entry can probe it. The default
// Options leave the connection holding COM1, as ThePortHeldByTheConnectionIsLeftAlone uses.
SimDriver::Options Closed(std::vector<std::string> simArguments = {}) {
  SimDriver::Options options;
  options.openPort = false;
  options.simArguments = std::move(simArguments);
  return options;
}

class Entry {
 public:
  explicit Entry(const SimDriver::Options& options)
      : sim(options),
        places{ui,
               sim.state().link.exchange(),
               sim.state().waiter,
               sim.settingsStore(),
               sim.folder() + "/documents",
               "1.2.3.4",
               sim.state().log,
               sim.state().settings,
               sim.state().link.settings(),
               sim.state().position,
               sim.state().park} {}

  // Runs the entry; `onSetup` acts on the setup dialog while it is shown, then OK is pressed
  // unless it closed the dialog itself.
  void Run(const std::function<void(SetupDialog&)>& onSetup = {}) {
    // Called for every modal dialog the entry shows. The port search is left to finish on its own
    // unless `cancelSearch` is set, in which case Choose(0) abandons it.
    ui.whileModal = [&](platform::ModalDialog& dialog) {
      if (dialog.DialogId() == "port_search") {
        if (cancelSearch) dialog.Choose(0);
        return;
      }
      // Any dialog other than the search must be the setup dialog. The reference dynamic_cast
      // throws std::bad_cast otherwise, which fails the test.
      auto& setup = dynamic_cast<SetupDialog&>(dialog);
      if (onSetup) onSetup(setup);
      // A result still None means either that `onSetup` chose nothing or that the dialog refused
      // its choice. In both cases OK is pressed, so a test that only reads fields still stores
      // them.
      if (setup.Result() == platform::ModalResult::None) setup.Choose(0);
    };
    EnterConfiguration(places);
  }

  bool Stored(const char* name) { return store()->Exists(name); }
  double Float(const char* name) { return store()->ReadFloat(name); }
  int32_t Integer(const char* name) { return store()->ReadInteger(name); }
  // Opens a fresh handle on the simulator's store each call, so reads always see what the entry
  // last wrote.
  std::unique_ptr<platform::SettingsStore> store() { return sim.settingsStore().Open(); }
  config::IniFile File() const {
    return config::IniFile(sim.folder() + "/documents/ZELT32/zelt32.ini");
  }
  std::string FileText() const {
    std::ifstream in(File().path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Dialog ids in the order the UI showed them, for checking which dialogs ran.
  std::vector<std::string> DialogIds() const {
    std::vector<std::string> ids;
    for (const auto& d : ui.dialogs) ids.push_back(d.id);
    return ids;
  }

  SimDriver sim;
  test::ScriptedUi ui;
  ConfigurationPlaces places;
  // When set, the port search is abandoned as soon as it is shown.
  bool cancelSearch = false;
};

TEST(ConfigurationEntry, AutomaticSearchFoundAndOkStoresEveryRow) {
  Entry e(Closed());
  // The read-only fields are captured before the edits below, so they show what the entry itself
  // filled in.
  std::string firmwareAD, firmwareDEC, port, caption;
  bool portEnabled = true;
  e.Run([&](SetupDialog& d) {
    firmwareAD = d.Text("LabelFirmwareAD");
    firmwareDEC = d.Text("LabelFirmwareDEC");
    port = d.Text("ComboBoxNumCOM");
    portEnabled = d.Enabled("ComboBoxNumCOM");
    caption = d.Caption();
    d.SetText("Edit_V_Guidage_AD", "15.041");
    d.SetText("Edit_Resol_DEC", "9216000");
    d.SetItemIndex("ComboBox_Accel_DEC", 3);
    d.SetChecked("CheckBox_DIR_AD", true);
    d.SetItemIndex("RadioGroup_Raquette", 1);
    d.SetText("EditResolDelta", "720");
    d.SetText("NbreEditBacklash", "12.5");
    d.SetItemIndex("ComboBoxPauseBacklash", 5);
    d.SetItemIndex("RadioGroup_Mode_Correction_Delta", 4);
    d.SetItemIndex("RadioGroupTypeMonture", 1);
    d.SetSpinValue("SpinEdit_Angle_horaire_critique_Est", -120);
    d.SetSpinValue("SpinEdit_Declinaison_critique_Ouest", -30);
    d.SetItemIndex("RadioGroup_retournement", 1);
    d.SetItemIndex("RadioGroupEtatTelescope", 1);
    d.SetText("NbreEditAltitude", "1520.5");
    d.SetText("NumberEditReadTimeoutMs", "9000");
    d.SetChecked("CheckBoxPurgCOMM", true);
    d.SetChecked("CheckBoxActivatePEC", true);
    d.SetText("NbreEditPhase_PEC_2", "-3.25");
    d.SetChecked("CheckBoxActivateKing", true);
  });
  EXPECT_EQ(e.DialogIds(), (std::vector<std::string>{"port_search", "setup"}));
  EXPECT_TRUE(e.ui.messages.empty());  // version 1.2.10 on both axes: no warning
  EXPECT_EQ(firmwareAD, "1.2.10");
  EXPECT_EQ(firmwareDEC, "1.2.10");
  EXPECT_EQ(port, "1");
  // A port found by the search is shown greyed out. After a failed search it stays editable (see
  // SearchFailedAndYesShowsTheDialogWithoutVersions).
  EXPECT_FALSE(portEnabled);
  EXPECT_EQ(caption, "ZELT32 configuration, version : 1.2.3.4");

  // The store, row by row.
  const auto s = e.store();
  EXPECT_TRUE(s->ReadBool("FindAutoPort"));
  EXPECT_EQ(s->ReadInteger("Port"), 1);
  EXPECT_TRUE(s->ReadBool("DIR_AD"));
  EXPECT_FALSE(s->ReadBool("DIR_DEC"));
  EXPECT_TRUE(s->ReadBool("Raq_Can"));
  // Not set in the dialog: 4608000 is the controller's own resolution, read while the dialog was
  // filled.
  EXPECT_EQ(s->ReadInteger("Resol_AD"), 4608000);
  EXPECT_EQ(s->ReadInteger("Resol_DEC"), 9216000);
  EXPECT_EQ(s->ReadFloat("ReducAlpha"), 360);
  EXPECT_EQ(s->ReadFloat("ReducDelta"), 720);
  EXPECT_EQ(s->ReadFloat("V_Guidage_AD"), 15.041);
  EXPECT_EQ(s->ReadFloat("V_Point_R_DEC"), 1);
  EXPECT_EQ(s->ReadInteger("Accel_AD"), 0);
  EXPECT_EQ(s->ReadInteger("Accel_DEC"), 3);
  EXPECT_FALSE(s->ReadBool("Backlash_Activated"));  // the default, as loaded
  EXPECT_EQ(s->ReadFloat("Backlash"), 12.5);
  EXPECT_EQ(s->ReadInteger("Backlash_Delta_Mode"), 4);
  EXPECT_FALSE(s->ReadBool("LogEnabled"));
  // Pause item 5 is stored as 5000 here, while the settings file keeps "5".
  EXPECT_EQ(s->ReadInteger("Backlash_Pause"), 5000);
  EXPECT_TRUE(s->ReadBool("Monture_Allemande"));
  EXPECT_FALSE(s->ReadBool("Passage_Interdit"));
  // The spin values are scaled differently per row. -120 on the east hour angle gives -120·π/720 =
  // -π/6, while -30 on the west declination gives -30·π/180, also -π/6.
  EXPECT_DOUBLE_EQ(s->ReadFloat("Angle_horaire_critique_Est"), -120 * kPi / 720);
  // Untouched rows keep their loaded defaults: 60·π/720 = π/12.
  EXPECT_DOUBLE_EQ(s->ReadFloat("Angle_horaire_critique_Ouest"), 60 * kPi / 720);
  EXPECT_DOUBLE_EQ(s->ReadFloat("Angle_horaire_Retournement"), 60 * kPi / 720);
  EXPECT_EQ(s->ReadFloat("Rayon_minimal"), 0);
  EXPECT_DOUBLE_EQ(s->ReadFloat("Declinaison_critique_Ouest"), -30 * kPi / 180);
  EXPECT_FALSE(s->ReadBool("Retournement_autorise"));
  EXPECT_TRUE(s->ReadBool("TelescopeZenithOuest"));
  EXPECT_EQ(s->ReadFloat("Longitude"), 0);
  EXPECT_EQ(s->ReadFloat("Latitude"), 0);
  EXPECT_EQ(s->ReadFloat("Altitude"), 1520.5);
  EXPECT_EQ(s->ReadInteger("TimeOutMs_ConnectionsWrite"), 500);
  EXPECT_EQ(s->ReadInteger("TimeOutMs_ConnectionsRead"), 9000);
  EXPECT_TRUE(s->ReadBool("PurgeCommMethod"));
  EXPECT_TRUE(s->ReadBool("PEC_Activated"));
  EXPECT_EQ(s->ReadFloat("Phase2"), -3.25);
  EXPECT_EQ(s->ReadFloat("Amplitude3"), 0);
  EXPECT_TRUE(s->ReadBool("King_Activated"));

  // The settings file: sections and forms.
  const config::IniFile f = e.File();
  EXPECT_EQ(f.ReadString("Configuration", "Port", ""), "1");
  EXPECT_EQ(f.ReadString("Parameters", "DIR_AD", ""), "1");
  EXPECT_EQ(f.ReadString("Parameters", "Raq_Can", ""), "1");
  EXPECT_EQ(f.ReadString("Parameters", "Resol_DEC", ""), "9216000");
  EXPECT_EQ(f.ReadString("Parameters", "ReducDelta", ""), "720");
  EXPECT_EQ(f.ReadString("Parameters", "V_Guidage_AD", ""), "15.041");
  EXPECT_EQ(f.ReadString("Parameters", "V_Corr_M_DEC", ""), "1");  // the default text as is
  EXPECT_EQ(f.ReadString("Parameters", "Accel_DEC", ""), "3");
  EXPECT_EQ(f.ReadString("Parameters", "Backlash", ""), "12.5");
  EXPECT_EQ(f.ReadString("Parameters", "Backlash_Pause", ""), "5");
  EXPECT_EQ(f.ReadString("Pointage", "Monture_Allemande", ""), "1");
  // -π/6 written with 15 significant digits.
  EXPECT_EQ(f.ReadString("Pointage", "Angle_Horaire_Critique_Est", ""), "-0.523598775598299");
  EXPECT_EQ(f.ReadString("Pointage", "Retournement_autorise", ""), "0");
  EXPECT_EQ(f.ReadString("PEC", "Activated", ""), "1");
  EXPECT_EQ(f.ReadString("PEC", "Phase2", ""), "-3.25");
  EXPECT_EQ(f.ReadString("King", "Activated", ""), "1");
  // These rows go to the store only; none of their names may appear anywhere in the file text.
  for (const char* storeOnly : {"LogEnabled", "TelescopeZenithOuest", "Longitude", "Altitude",
                                "TimeOutMs_ConnectionsRead", "FindAutoPort"})
    EXPECT_EQ(e.FileText().find(storeOnly), std::string::npos) << storeOnly;

  // The running driver's memory.
  DriverState& state = e.sim.state();
  const SpeedRecord& speeds = state.settings.SpeedIntZELT;
  EXPECT_EQ(speeds.V_Guidage_AD, 15.041);
  // The sidereal rate in memory follows the guide rate entered, 15.041.
  EXPECT_EQ(speeds.V_Sideral_AD, 15.041);
  // The controller keeps tracking at its rate until told otherwise: so does the driver.
  EXPECT_EQ(state.trackingRate.Get(), SimDriver::kSiderealRate);
  EXPECT_TRUE(speeds.DIR_AD);
  EXPECT_EQ(speeds.Resol_DEC, 9216000);
  EXPECT_EQ(speeds.Accel_DEC, 3);
  EXPECT_EQ(state.settings.backlash.Backlash_Pause, 5000);
  // 9216000 · 12.5 / 21600 = 5333.33…, rounded to 5333 steps.
  EXPECT_EQ(state.settings.backlash.stepsDelta, Round(9216000 * 12.5 / 21600));
  EXPECT_TRUE(state.settings.Monture_Allemande);
  EXPECT_DOUBLE_EQ(state.settings.geometry.Angle_horaire_critique_Est, -kPi / 6);
  EXPECT_EQ(state.settings.pec.phase[3], -3.25);
  EXPECT_TRUE(state.settings.King_Activated);
  // RadioGroupEtatTelescope index 1 stored TelescopeZenithOuest true, and that is loaded into the
  // position.
  EXPECT_TRUE(state.position.TubeWest());
  // The store keeps the 9000 entered, while the open link gets 5000.
  EXPECT_EQ(state.link.settings().readTimeoutMs, 5000);  // clamped as the start-up does
  EXPECT_TRUE(state.link.settings().purgeCommMethod);
}

TEST(ConfigurationEntry, SearchCancelledAndNoEndsWithNothingStored) {
  // With the simulator's axis silenced and the search abandoned, the entry asks whether to go on.
  Entry e(Closed({"--silent-axis", "0"}));
  e.cancelSearch = true;
  e.Run();
  ASSERT_EQ(e.ui.asked.size(), 1u);
  EXPECT_EQ(e.ui.asked[0].question.id, kSearchQuestionId);
  EXPECT_EQ(e.ui.asked[0].question.text,
            "L'utilisateur a abandonné la rechercher des ports COM sur COM 1 ! Voulez-vous "
            "poursuivre quand même ?");
  // No scripted answer was given for the question, so it got No and the setup dialog never opened.
  EXPECT_EQ(e.ui.asked[0].answer, platform::ModalResult::No);
  EXPECT_EQ(e.DialogIds(), std::vector<std::string>{"port_search"});
  // Only the port of the first call, written before the search.
  ASSERT_EQ(e.sim.settingsStore().values().all().size(), 1u);
  EXPECT_EQ(e.Integer("Port"), 1);
  // Nothing reached the settings file either: it was never created.
  EXPECT_FALSE(std::ifstream(e.File().path()).good());
}

TEST(ConfigurationEntry, SearchFailedAndYesShowsTheDialogWithoutVersions) {
  Entry e(Closed({"--silent-axis", "0"}));
  e.cancelSearch = true;
  // A Yes to the same question opens the setup dialog anyway, with no firmware read.
  e.ui.Answer(kSearchQuestionId, "yes");
  std::string firmware;
  bool portEnabled = false;
  e.Run([&](SetupDialog& d) {
    firmware = d.Text("LabelFirmwareAD") + "/" + d.Text("LabelFirmwareDEC");
    portEnabled = d.Enabled("ComboBoxNumCOM");
  });
  EXPECT_EQ(firmware, "inconnu/inconnu");
  EXPECT_TRUE(portEnabled);
  // The port falls back to the first port in the list.
  EXPECT_EQ(e.Integer("Port"), 1);  // the first listed port
}

TEST(ConfigurationEntry, FixedPortThatIsSilent) {
  Entry e(Closed());
  // A fixed port the simulator does not map, with the search turned off.
  e.store()->WriteInteger("Port", 7);
  e.store()->WriteBool("FindAutoPort", false);
  std::string firmware, forced;
  e.Run([&](SetupDialog& d) {
    firmware = d.Text("LabelFirmwareAD") + "/" + d.Text("LabelFirmwareDEC");
    forced = d.Text("NbreEditPortSerieForced");
  });
  // COM7 is not in the port map: the message says so after the system's text.
  EXPECT_EQ(e.ui.messages, std::vector<std::string>{
                               "Connexion à ZELT32 impossible sur ce port COM 7 !\nLe port COM 7 "
                               "ne s'est pas ouvert : ce port n'existe pas."});
  ASSERT_FALSE(e.ui.waitBoxes.empty());
  // The firmware read runs behind a wait box, which is closed before the setup dialog opens.
  EXPECT_EQ(e.ui.waitBoxes[0]->looks[0].message, "Lecture version firmware....");
  EXPECT_TRUE(e.ui.waitBoxes[0]->closed);
  EXPECT_EQ(firmware, "inconnu/inconnu");
  // The fixed port is shown in the forced-port field.
  EXPECT_EQ(forced, "7");
  EXPECT_FALSE(e.store()->ReadBool("FindAutoPort"));
  EXPECT_EQ(e.Integer("Port"), 7);
}

TEST(ConfigurationEntry, FixedPortThatAnswersShowsTheControllersOwnParameters) {
  Entry e(Closed());
  e.store()->WriteInteger("Port", 1);
  e.store()->WriteBool("FindAutoPort", false);
  std::string guide, resol;
  int accel = -1;
  e.Run([&](SetupDialog& d) {
    guide = d.Text("Edit_V_Guidage_AD");
    resol = d.Text("Edit_Resol_DEC");
    accel = d.ItemIndex("ComboBox_Accel_AD");
    // Cancel, so only the values shown are checked here.
    d.Choose(1);
  });
  EXPECT_TRUE(e.ui.messages.empty());
  // The guide rate shown is the controller's, formatted to three decimals.
  EXPECT_EQ(guide, FixedText(SimDriver::kSiderealRate, 3));  // not the stored default of 1
  EXPECT_EQ(resol, "4608000");
  EXPECT_EQ(accel, 2);
}

TEST(ConfigurationEntry, ThePortHeldByTheConnectionIsLeftAlone) {
  // Default options: the connection opens COM1 itself, so the entry's own open is refused as busy.
  Entry e(SimDriver::Options{});  // the connection holds COM1
  e.store()->WriteInteger("Port", 1);
  e.store()->WriteBool("FindAutoPort", false);
  const size_t ordersBefore = e.sim.AllOrders().size();
  // Button_Ecrire tries the port again and gets the second message.
  e.Run([](SetupDialog& d) { d.Click("Button_Ecrire"); });
  const std::string busy =
      "\nLe port COM 1 ne s'est pas ouvert : il est utilisé par un autre programme.";
  EXPECT_EQ(e.ui.messages,
            (std::vector<std::string>{"Connexion à ZELT32 impossible sur ce port COM 1 !" + busy,
                                      "Erreur deviceready de ZELT32  1!" + busy}));
  // Neither attempt sent any order, and the connection's link stays open.
  EXPECT_EQ(e.sim.AllOrders().size(), ordersBefore);
  EXPECT_TRUE(e.sim.state().link.IsOpen());
}

TEST(ConfigurationEntry, WrongFirmwareIsWarnedAndTheSettingsCanStillBeStored) {
  // An older firmware version from the simulator.
  Entry e(Closed({"--version", "ZELT32 V1.1.8"}));
  e.Run();
  EXPECT_EQ(e.ui.messages, std::vector<std::string>{kFirmwareWarningText});
  EXPECT_EQ(e.DialogIds(), (std::vector<std::string>{"port_search", "setup"}));
  // The warning does not block OK: the settings were still stored.
  EXPECT_TRUE(e.Stored("King_Activated"));
}

TEST(ConfigurationEntry, CancelStoresNothing) {
  Entry e(Closed());
  e.Run();  // a first call with OK fills the store and the settings file
  const platform::StoredValues before = e.sim.settingsStore().values();
  const std::string fileBefore = e.FileText();
  // The memory is changed after the store was written, so the two now differ.
  e.sim.state().position.SetTubeWest(true);  // memory that differs from the store
  e.sim.state().settings.SpeedIntZELT.DIR_DEC = true;
  e.Run([](SetupDialog& d) {
    d.SetText("Edit_Resol_AD", "9216000");
    d.SetItemIndex("RadioGroupEtatTelescope", 1);
    d.SetChecked("CheckBox_DIR_DEC", true);
    // Cancel after editing fields that would change both the store and the memory.
    d.Choose(1);
  });
  // The store has the same rows and values, and the file the same text, as after the first OK.
  EXPECT_EQ(e.sim.settingsStore().values().all().size(), before.all().size());
  for (const auto& v : before.all())
    EXPECT_EQ(*e.sim.settingsStore().values().Find(v.name), v.value) << v.name;
  EXPECT_EQ(e.FileText(), fileBefore);
  // What the loading set in memory holds the stored values.
  EXPECT_FALSE(e.sim.state().position.TubeWest());
  EXPECT_FALSE(e.sim.state().settings.SpeedIntZELT.DIR_DEC);
}

TEST(ConfigurationEntry, AFieldThatCannotBeStoredRefusesOk) {
  Entry e(Closed());
  int shown = 0;
  e.Run([&](SetupDialog& d) {
    if (++shown == 1) {
      // 70000 is refused: OK leaves the dialog open and shows a message naming the field.
      d.SetText("NumberEditWriteTimeOutms", "70000");
      d.Choose(0);
      EXPECT_EQ(d.Result(), platform::ModalResult::None);
      d.SetText("NumberEditWriteTimeOutms", "500");
      // A lone "-" cannot be stored as a number, so OK is refused again with a second message.
      d.SetText("Edit_V_Corr_M_DEC", "-");
      d.Choose(0);
      EXPECT_EQ(d.Result(), platform::ModalResult::None);
      // Cancel closes the dialog; the hook then sees a result and presses nothing more.
      d.Choose(1);
    }
  });
  ASSERT_EQ(e.ui.messages.size(), 2u);
  EXPECT_NE(e.ui.messages[0].find("Temps maximum d'écriture"), std::string::npos);
  EXPECT_NE(e.ui.messages[1].find("Vit. Corr - (Déclinaison)"), std::string::npos);
  // FindAutoPort is written only by an accepted OK, so it is absent here.
  EXPECT_FALSE(e.Stored("FindAutoPort"));  // stored only on OK
}

TEST(ConfigurationEntry, SiteRoundTripsToTheHundredthOfASecond) {
  struct Site {
    const char* parts[4];
    bool negative;
  };
  const Site longitudes[] = {{{"82", "30", "15", "7"}, true},  // a half-hour zone, east
                             {{"2", "20", "14", "3"}, true},
                             {{"52", "45", "0", "0"}, false},
                             {{"179", "59", "59", "99"}, false}};
  const Site latitudes[] = {{{"33", "51", "35", "93"}, true},  // south
                            {{"0", "0", "0", "1"}, true},
                            {{"48", "51", "24", "0"}, false},
                            {{"89", "59", "59", "99"}, true}};
  const char* longFields[] = {"NbreEditLongDeg", "NbreEditLongMin", "NbreEditLongSec",
                              "NbreEditLongSec100"};
  const char* latFields[] = {"NbreEditLatDeg", "NbreEditLatMin", "NbreEditLatSec",
                             "NbreEditLatSec100"};
  // One Entry serves every case, so each read-back run sees the store the previous OK wrote.
  Entry e(Closed());
  for (size_t i = 0; i < std::size(longitudes); ++i) {
    const Site& lo = longitudes[i];
    const Site& la = latitudes[i];
    // The first run enters degrees, minutes, seconds and hundredths, sets the sign boxes, then
    // presses OK.
    e.Run([&](SetupDialog& d) {
      for (int k = 0; k < 4; ++k) {
        d.SetText(longFields[k], lo.parts[k]);
        d.SetText(latFields[k], la.parts[k]);
      }
      d.SetChecked("CheckBoxEast", lo.negative);
      d.SetChecked("CheckBoxSouth", la.negative);
    });
    const double expected =
        FromSexagesimal(std::stod(lo.parts[0]), std::stod(lo.parts[1]), std::stod(lo.parts[2]),
                        std::stod(lo.parts[3]), lo.negative);
    // The stored longitude must equal FromSexagesimal of the same parts exactly, with no
    // tolerance.
    EXPECT_EQ(e.Float("Longitude"), expected);
    std::vector<std::string> shownLong, shownLat;
    bool east = false, south = false;
    // The second run cancels after reading the fields back, so the store stays as the first run
    // left it.
    e.Run([&](SetupDialog& d) {
      for (int k = 0; k < 4; ++k) {
        shownLong.push_back(d.Text(longFields[k]));
        shownLat.push_back(d.Text(latFields[k]));
      }
      east = d.Checked("CheckBoxEast");
      south = d.Checked("CheckBoxSouth");
      d.Choose(1);
    });
    // Each part must come back as the same text, including the 59.99 edges near 180° and 90°.
    EXPECT_EQ(shownLong, std::vector<std::string>(lo.parts, lo.parts + 4)) << i;
    EXPECT_EQ(shownLat, std::vector<std::string>(la.parts, la.parts + 4)) << i;
    EXPECT_EQ(east, lo.negative);
    EXPECT_EQ(south, la.negative);
  }
}

}  // namespace
}  // namespace zelt::connection
