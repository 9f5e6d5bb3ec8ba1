/*
 * Tests the setup dialog's entry logic: the port-search question texts, the sexagesimal site
 * fields, and the load, check and store cycle. The LoadedDialog fixture wires a SetupDialog and
 * ConfigurationPlaces to a TestDriver's fakes. Load fills the dialog from the in-memory settings
 * store with no settings file, then picks COM 1 and clears creating. Tests read the dialog back
 * with ReadDialogSettings, which yields either the values to store or a refusal text.
 * StoreSettings then writes those values to the store, to driver memory and to an ini file.
 */
#include "setup/configuration_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/error.h"
#include "common/numbers.h"
#include "config/ini_file.h"
#include "support/test_driver.h"

namespace zelt::connection {
namespace {

using config::SetupDialog;

TEST(ConfigurationEntryTexts, QuestionAfterAnUnsuccessfulSearch) {
  // An empty port list gives the fixed no-port question; otherwise the ports are listed as "COM n"
  // joined by commas, and the flag picks the abandoned-search text over the not-detected one.
  EXPECT_EQ(SearchQuestionText({}, false), kNoPortQuestion);
  EXPECT_EQ(SearchQuestionText({"2", "5"}, true),
            "L'utilisateur a abandonné la rechercher des ports COM sur COM 2, COM 5 ! "
            "Voulez-vous poursuivre quand même ?");
  EXPECT_EQ(SearchQuestionText({"1", "3"}, false),
            "Le programme n'a pas pu détecter ZELT sur COM 1, COM 3 ! Voulez-vous poursuivre "
            "quand même ?");
}

TEST(ConfigurationEntryTexts, SiteFieldsShowWhatWasTyped) {
  // The last flag makes the angle negative: 2°20'14.03" gives about -0.0408 radians.
  const double east = FromSexagesimal(2, 20, 14, 3, true);
  EXPECT_EQ(east, -(2 + (20 + (14 + 3 / 100.0) / 60) / 60) / 180 * kPi);
  // Truncating each part would show 2 hundredths for a value a hair below 14.03 seconds.
  for (const double radians : {east, std::nextafter(east, 0.0), std::nextafter(east, -1.0)}) {
    const SexagesimalFields f = ToSexagesimal(radians);
    EXPECT_EQ(f.degrees + " " + f.minutes + " " + f.seconds + " " + f.hundredths, "2 20 14 3");
    EXPECT_TRUE(f.negative);
  }
  // -π/2 shows as 90 degrees with the sign held apart in negative, and zero is not marked
  // negative.
  const SexagesimalFields south = ToSexagesimal(-kPi / 2);
  EXPECT_EQ(south.degrees + " " + south.minutes + " " + south.seconds + " " + south.hundredths,
            "90 0 0 0");
  EXPECT_FALSE(ToSexagesimal(0).negative);
}

// A dialog loaded from a store and no settings file, as on a first call.
class LoadedDialog : public ::testing::Test {
 protected:
  // The places point into the driver state (exchange, waiter, log, settings, link settings,
  // position) with "9.9" as version text. Member order matters: driver is declared first, so it is
  // built before places and dialog use it.
  LoadedDialog()
      : places{driver.ui,
               driver.state->link.exchange(),
               driver.state->waiter,
               driver.settings,
               driver.documents.path(),
               "9.9",
               driver.state->log,
               driver.state->settings,
               driver.state->link.settings(),
               driver.state->position} {}

  void Load() {
    auto store = driver.settings.Open();
    // An IniFile with an empty path gives the load no settings file to read.
    LoadDialog(dialog, *store, config::IniFile(""), places);
    // A valid port number is set after loading so that ReadDialogSettings accepts the defaults; an
    // empty port field is refused.
    dialog.SetText("ComboBoxNumCOM", "1");
    dialog.creating = false;
  }

  test::TestDriver driver;
  ConfigurationPlaces places;
  SetupDialog dialog{driver.ui, 0.5, driver.documents.path()};
};

TEST_F(LoadedDialog, FirstCallShowsAndStoresTheDefaults) {
  Load();
  EXPECT_EQ(dialog.Text("Edit_Resol_AD"), "4608000");
  EXPECT_EQ(dialog.Text("Edit_V_Guidage_AD"), "1");  // the file's default text, as is
  EXPECT_EQ(dialog.Text("EditResolDelta"), "360");
  EXPECT_EQ(dialog.Text("NbreEditBacklash"), "20");
  // The stored π/12 shows as 60. Spin values are the radians times 720/π, so π/3 shows 240 and
  // -π/6 shows -120.
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_critique_Ouest"), 60);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_critique_Est"), 0);  // held in -360..0
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement"), 60);
  EXPECT_EQ(dialog.Text("NumberEditReadTimeoutMs"), "3000");  // the time-outs in use
  auto store = driver.settings.Open();
  EXPECT_EQ(store->ReadInteger("Resol_DEC"), 4608000);
  EXPECT_DOUBLE_EQ(store->ReadFloat("Angle_horaire_critique_Ouest"), kPi / 12);
  EXPECT_EQ(store->ReadFloat("Angle_horaire_critique_Est"), 0);
  EXPECT_EQ(store->ReadFloat("ReducAlpha"), 360);
  EXPECT_EQ(store->ReadFloat("Altitude"), 0);
  EXPECT_FALSE(store->Exists("TimeOutMs_ConnectionsRead"));  // shown, not written
  EXPECT_FALSE(store->Exists("LogEnabled"));
  // With COM 1 set, every default passes the checks.
  EXPECT_TRUE(std::holds_alternative<std::vector<StoredSetting>>(ReadDialogSettings(dialog)));
}

TEST_F(LoadedDialog, StoredValuesAreShownInTheirUnits) {
  {
    auto store = driver.settings.Open();
    store->WriteInteger("Backlash_Pause", 3000);
    store->WriteFloat("Angle_horaire_critique_Est", -kPi / 6);
    store->WriteFloat("Angle_horaire_critique_Ouest", kPi / 3);
    store->WriteFloat("Angle_horaire_Retournement", -kPi / 12);
    store->WriteFloat("V_Guidage_AD", 53.4791);
    store->WriteFloat("Phase1", 2.5);
    store->WriteBool("Monture_Allemande", true);
    store->WriteBool("TelescopeZenithOuest", true);
  }
  Load();
  // A stored pause of 3000 ms selects item 3 of the pause list.
  EXPECT_EQ(dialog.ItemIndex("ComboBoxPauseBacklash"), 3);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_critique_Est"), -120);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_critique_Ouest"), 240);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement"), -60);
  // Floats are shown with a fixed number of decimals per field: 53.4791 is rounded to three, and
  // 2.5 is padded to two.
  EXPECT_EQ(dialog.Text("Edit_V_Guidage_AD"), "53.479");
  EXPECT_EQ(dialog.Text("NbreEditPhase_PEC_1"), "2.50");
  EXPECT_TRUE(dialog.Visible("GroupBoxMontureAllemande"));
  // The foot follows the site of the connection (none yet: latitude 0, south picture).
  EXPECT_TRUE(dialog.Visible("Image_Pied_HemisphereSud"));
  EXPECT_EQ(dialog.ItemIndex("RadioGroupEtatTelescope"), 1);
  // Load copies the mount type and tube side into driver memory too, not only into the dialog.
  EXPECT_TRUE(driver.state->settings.Monture_Allemande);  // set in memory at load
  EXPECT_TRUE(driver.state->position.TubeWest());
}

TEST_F(LoadedDialog, OkIsRefusedForAFieldThatCannotBeStored) {
  Load();
  // The bad texts cover out-of-range, empty, lone minus, zero, fractional and too-large values;
  // 83887 fails because 83887 × 25600 = 2147507200 exceeds 2147483647.
  struct Case {
    const char* control;
    const char* text;
    const char* field;  // named in the refusal
  } cases[] = {
      {"ComboBoxNumCOM", "256", "Numéro du port Série RS232"},
      {"ComboBoxNumCOM", "", "Numéro du port Série RS232"},
      {"NumberEditReadTimeoutMs", "65536", "Temps maximum de lecture"},
      {"NumberEditWriteTimeOutms", "-", "Temps maximum d'écriture"},
      {"Edit_Resol_AD", "0", "Résolution (Ascension Droite)"},
      {"Edit_Resol_DEC", "4608000.5", "Résolution (Déclinaison)"},
      {"EditResolAlpha", "83887", "Roue dentée Alpha"},  // x 25600 does not fit
      {"EditResolDelta", "-1", "Roue dentée Delta"},
      {"Edit_V_Point_R_AD", "", "Vit. Pointe (Ascension Droite)"},
      {"NbreEditBacklash", "-", "Valeur des jeux mécaniques"},
      {"NbreEditBacklash", "1e9", "Valeur des jeux mécaniques"},  // its steps do not fit
      {"NbreEditLongSec", "", "Longitude (secondes)"},
      {"NbreEditAltitude", "-", "Altitude"},
      {"NbreEditAmplitude_PEC_2", "", "PEC Amplitude2"},
  };
  // Each case breaks one field, checks that the refusal names it, then restores the text. Only one
  // field is bad at a time, and the final check sees all fields valid.
  for (const Case& c : cases) {
    const std::string before = dialog.Text(c.control);
    dialog.SetText(c.control, c.text);
    const auto outcome = ReadDialogSettings(dialog);
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << c.control << "=" << c.text;
    EXPECT_NE(std::get<std::string>(outcome).find(c.field), std::string::npos)
        << std::get<std::string>(outcome);
    dialog.SetText(c.control, before);
  }
  EXPECT_TRUE(std::holds_alternative<std::vector<StoredSetting>>(ReadDialogSettings(dialog)));
}

TEST_F(LoadedDialog, TheTubePictureIsShownWhenLoadingSelectsTheItemAlreadySelected) {
  // The east side is stored as item 0, so loading may select the item already selected; the
  // matching picture and label must still be shown for either side.
  for (const bool west : {false, true}) {
    {
      auto store = driver.settings.Open();
      store->WriteBool("Monture_Allemande", true);
      store->WriteBool("TelescopeZenithOuest", west);
    }
    SetupDialog fresh{driver.ui, 0.5, driver.documents.path()};
    auto store = driver.settings.Open();
    LoadDialog(fresh, *store, config::IniFile(""), places);
    EXPECT_EQ(fresh.Visible("Image_Zenith_Est"), !west) << west;
    EXPECT_EQ(fresh.Visible("LabelTubeEst"), !west) << west;
    EXPECT_EQ(fresh.Visible("Image_Zenith_Ouest"), west) << west;
    EXPECT_TRUE(fresh.Visible("GroupBoxMontureAllemande"));
  }
}

TEST_F(LoadedDialog, StoredValuesOfAnotherKindShowTheDefaultAndTheUserIsTold) {
  {
    auto store = driver.settings.Open();
    store->WriteText("Resol_AD", "abc");
    store->WriteInteger("V_Guidage_AD", 5);  // a float is expected
    store->WriteText("TelescopeZenithOuest", "x");
    // NaN and infinity are rejected as well, like the texts and the integer where a float is
    // expected.
    store->WriteFloat("Angle_horaire_critique_Ouest", std::nan(""));
    store->WriteFloat("Latitude", std::numeric_limits<double>::infinity());
    store->WriteText("TimeOutMs_ConnectionsRead", "slow");
  }
  ASSERT_NO_THROW(Load());
  EXPECT_EQ(dialog.Text("Edit_Resol_AD"), "4608000");
  EXPECT_EQ(dialog.Text("Edit_V_Guidage_AD"), "1");
  EXPECT_EQ(dialog.ItemIndex("RadioGroupEtatTelescope"), 0);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_critique_Ouest"), 60);
  EXPECT_EQ(dialog.Text("NbreEditLatDeg"), "0");
  EXPECT_EQ(dialog.Text("NumberEditReadTimeoutMs"), "3000");
  // All six bad values are gathered into a single message rather than one box each.
  ASSERT_EQ(driver.ui.messages.size(), 1u);
  for (const char* name : {"Resol_AD", "V_Guidage_AD", "TelescopeZenithOuest",
                           "Angle_horaire_critique_Ouest", "Latitude", "TimeOutMs_ConnectionsRead"})
    EXPECT_NE(driver.ui.messages[0].find(name), std::string::npos) << name;
  // The defaults are stored back: the next call opens without a word.
  auto store = driver.settings.Open();
  EXPECT_EQ(store->ReadInteger("Resol_AD"), 4608000);
  EXPECT_EQ(store->ReadFloat("Latitude"), 0);
  EXPECT_TRUE(std::holds_alternative<std::vector<StoredSetting>>(ReadDialogSettings(dialog)));
}

TEST_F(LoadedDialog, OkStoresTheStoreAndMemoryBeforeTheFileAndTheFileInOneGo) {
  Load();
  dialog.SetText("Edit_Resol_AD", "9216000");
  dialog.SetItemIndex("RadioGroupTypeMonture", 1);
  // Item 1 of RadioGroupTypeMonture is read back as Monture_Allemande true.
  const auto values = std::get<std::vector<StoredSetting>>(ReadDialogSettings(dialog));
  // A file that cannot be written: everything else is stored all the same, then the error.
  config::IniFile unwritable(driver.documents.path() + "/missing/ZELT32.ini");
  {
    auto store = driver.settings.Open();
    // The folder in the path does not exist, so writing the file raises DriverError. This block
    // closes its store handle before another is opened below to read the values back.
    EXPECT_THROW(StoreSettings(values, *store, &unwritable, places), DriverError);
  }
  auto store = driver.settings.Open();
  EXPECT_EQ(store->ReadInteger("Resol_AD"), 9216000);
  EXPECT_TRUE(store->ReadBool("Monture_Allemande"));
  // King_Activated follows the checkbox as loaded, whatever its default.
  EXPECT_TRUE(store->ReadBool("King_Activated") == dialog.Checked("CheckBoxActivateKing"));
  EXPECT_EQ(driver.state->settings.SpeedIntZELT.Resol_AD, 9216000);
  EXPECT_TRUE(driver.state->settings.Monture_Allemande);

  config::IniFile file(driver.documents.path() + "/ZELT32.ini");
  // With a writable path the values land in the file's Parameters and PEC sections, PEC Activated
  // written as 1 or 0.
  StoreSettings(values, *store, &file, places);
  EXPECT_EQ(file.ReadInteger("Parameters", "Resol_AD", 0), 9216000);
  EXPECT_EQ(file.ReadString("PEC", "Activated", "?"),
            dialog.Checked("CheckBoxActivatePEC") ? "1" : "0");
}

}  // namespace
}  // namespace zelt::connection
