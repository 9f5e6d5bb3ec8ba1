/*
 * Drives SetupDialog through a ScriptedUi that records the questions it asks and the messages it
 * shows. The tests cover the first state of the dialog, and how values set from code show, hide,
 * enable or clamp the controls that depend on them. They also cover the Evaluer, Utiliser and
 * Actuel sequence, applying a typed latitude, refusing OK, and saving and loading the parameters
 * as ini text. Tests script file choices and the pre-OK check by replacing the dialog's chooseFile
 * and checkBeforeOk hooks.
 */
#include "setup/setup_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/ini_file.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

namespace zelt::config {
namespace {

using platform::ModalResult;

// Each test builds a fresh ScriptedUi and dialog. The dialog is built with latitude 0.8, which
// counts as north for the foot image, and with "/docs", the folder the log hint is built from.
struct SetupDialogTest : ::testing::Test {
  test::ScriptedUi ui;
  SetupDialog dialog{ui, 0.8, "/docs"};

  bool Shown(const char* name) const { return dialog.Visible(name); }
};

TEST_F(SetupDialogTest, LayoutHoldsThePagesInOrderAndTheFirstStates) {
  std::vector<std::string> pages;
  // State() lists controls in layout order, so collecting only the page captions yields the tab
  // order.
  for (const auto& c : dialog.State())
    if (c.spec->kind == ControlKind::Page) pages.push_back(c.caption);
  EXPECT_EQ(pages,
            (std::vector<std::string>{"Paramètres", "Pointage", "Aide", "Calcul", "Coordonnées",
                                      "Jeux mécaniques", "Port COM (avancé)", "King et PEC"}));
  EXPECT_EQ(dialog.ActivePage(), "TabSheetParametres");
  EXPECT_EQ(dialog.Get("ComboBox_Accel_DEC").items,
            (std::vector<std::string>{"douce", "modérée", "forte", "brusque"}));
  EXPECT_EQ(dialog.ItemIndex("ComboBox_Accel_AD"), 1);
  EXPECT_EQ(dialog.Text("EditResolAlpha"), "360");
  EXPECT_FALSE(dialog.Enabled("Button_Utiliser"));
  // The automatic port choice starts on: the port drop-down is shown and the forced port number is
  // hidden. The two controls take turns at one place.
  EXPECT_TRUE(Shown("ComboBoxNumCOM"));
  EXPECT_FALSE(Shown("NbreEditPortSerieForced"));
  EXPECT_FALSE(Shown("GroupBoxMontureAllemande"));
  EXPECT_TRUE(Shown("GroupBox_Parametres_Correction_Jeux"));
  EXPECT_FALSE(dialog.Enabled("NbreEditAmplitude_PEC_3"));
  EXPECT_EQ(dialog.Get("CheckBoxLogFile").hint,
            "Il sera dans ce répertoire : /docs/ZELT32/ZELT32_logs/");
  EXPECT_EQ(dialog.Get("Button_Lire").hint, "Lire les paramètres dans ZELT");
  // The two labels differ only by the extra space before "=" in the Delta one; the texts are
  // compared exactly.
  EXPECT_EQ(dialog.Text("LabelVitPointRapideAlpha"), "Vit. Pointage Rapide = ");
  EXPECT_EQ(dialog.Text("LabelVitPointRapideDelta"), "Vit. Pointage Rapide  = ");
  EXPECT_EQ(dialog.Get("SpinEdit_Declinaison_critique_Est").min, -90);
}

TEST_F(SetupDialogTest, ChangesFromCodeRedrawWhatDependsOnThem) {
  // Setting an item index from code redraws the dependent groups just as a user choice would. Item
  // 1 shows the Allemande groups and hides the Fourche ones.
  dialog.SetItemIndex("RadioGroupTypeMonture", 1);
  EXPECT_TRUE(Shown("GroupBoxMontureAllemande"));
  EXPECT_TRUE(Shown("GroupBox_aide_allemande1"));
  EXPECT_TRUE(Shown("GroupBox_aide_allemande2"));
  EXPECT_FALSE(Shown("GroupBoxMontureFourche"));
  EXPECT_FALSE(Shown("GroupBox_aide_fourche"));

  dialog.SetItemIndex("RadioGroupAlgorithmePointage", 1);
  EXPECT_TRUE(Shown("Image_meridien"));
  EXPECT_FALSE(Shown("Image_antimeridien"));

  // Item 1 of the flip permission hides the warning group.
  dialog.SetItemIndex("RadioGroup_retournement", 1);
  EXPECT_FALSE(Shown("GroupBox_Avertissement"));

  dialog.SetItemIndex("RadioGroupEtatTelescope", 1);
  EXPECT_TRUE(Shown("Image_Zenith_Ouest"));
  EXPECT_TRUE(Shown("LabelTubeOuest"));
  EXPECT_FALSE(Shown("LabelTubeEst"));
  EXPECT_TRUE(Shown("Image_Pied"));  // latitude 0.8: north

  dialog.SetChecked("CheckBoxActivateBacklash", false);
  EXPECT_FALSE(Shown("GroupBox_Parametres_Correction_Jeux"));

  dialog.SetChecked("CheckBoxActivatePEC", true);
  // Checking PEC enables the PEC fields that start disabled, down to the last amplitude field.
  EXPECT_TRUE(dialog.Enabled("NbreEditPeriode_PEC_0"));
  EXPECT_TRUE(dialog.Enabled("NbreEditAmplitude_PEC_3"));

  dialog.SetChecked("CheckBoxAutoCOM", false);
  EXPECT_FALSE(Shown("ComboBoxNumCOM"));
  EXPECT_TRUE(Shown("NbreEditPortSerieForced"));
}

TEST_F(SetupDialogTest, CriticalHourAnglesBoundTheFlipAngle) {
  // The critical angles are set first; the flip angle is then held between Est (-60) and Ouest
  // (120). 200 becomes 120, -100 becomes -60, and 90 and -60 stay as typed.
  dialog.SetSpinValue("SpinEdit_Angle_horaire_critique_Ouest", 120);
  dialog.SetSpinValue("SpinEdit_Angle_horaire_critique_Est", -60);
  struct Case {
    int typed, held;
  } cases[] = {{200, 120}, {-100, -60}, {90, 90}, {-60, -60}};
  for (const Case& c : cases) {
    dialog.SetSpinValue("SpinEdit_Angle_horaire_Retournement", c.typed);
    EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement"), c.held) << c.typed;
  }
  dialog.SetSpinValue("SpinEdit_Angle_horaire_Retournement", 90);
  // Lowering the Ouest bound to 30 pulls the flip angle already held at 90 down to 30, so the
  // bound is also applied when a limit moves.
  dialog.SetSpinValue("SpinEdit_Angle_horaire_critique_Ouest", 30);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement"), 30);
  // Each spin box holds its own range: a default of 60 minutes becomes 0 for the Est angle.
  dialog.SetSpinValue("SpinEdit_Angle_horaire_critique_Est", 60);
  EXPECT_EQ(dialog.SpinValue("SpinEdit_Angle_horaire_critique_Est"), 0);
}

TEST_F(SetupDialogTest, TheLogQuestionIsAskedOnlyOnceLoadingIsOver) {
  // While `creating` is true, checking the log box asks no question.
  dialog.SetChecked("CheckBoxLogFile", true);  // the loading
  EXPECT_TRUE(ui.asked.empty());
  dialog.SetChecked("CheckBoxLogFile", false);
  EXPECT_TRUE(ui.asked.empty());  // unchecking asks nothing

  // Clearing `creating` ends the loading phase, and the scripted "cancel" answer makes the dialog
  // undo the check.
  dialog.creating = false;
  ui.Answer(SetupDialog::kLogQuestionId, "cancel");
  dialog.SetChecked("CheckBoxLogFile", true);
  ASSERT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(ui.asked[0].question.text, SetupDialog::kLogQuestionText);
  EXPECT_EQ(ui.asked[0].question.buttons, platform::BoxButtons::OkCancel);
  EXPECT_FALSE(dialog.Checked("CheckBoxLogFile"));

  // The second question is answered OK, so the scripted cancel did not apply to it.
  dialog.SetChecked("CheckBoxLogFile", true);  // default answer: OK
  EXPECT_EQ(ui.asked.size(), 2u);
  EXPECT_TRUE(dialog.Checked("CheckBoxLogFile"));
}

TEST_F(SetupDialogTest, UtiliserTransfersOnlyWhatEvaluerComputed) {
  dialog.Click("Button_Utiliser");  // disabled: nothing
  EXPECT_EQ(dialog.Text("Edit_Resol_AD"), "");

  // Evaluer computes from the fields' current values, enables Utiliser and writes the resolution
  // label with "µPas/tour".
  dialog.Click("Button_Evaluer");
  EXPECT_TRUE(dialog.Enabled("Button_Utiliser"));
  EXPECT_EQ(dialog.Text("LabelResolAlpha"), "Résolution codeur = 9216000 µPas/tour 0.14 \"/µpas");
  // Utiliser copies the computed results into the edit fields. V_Guidage_AD shows three decimals
  // and the other speeds two.
  dialog.Click("Button_Utiliser");
  const std::pair<const char*, const char*> fields[] = {
      {"Edit_Resol_AD", "9216000"},      {"Edit_Resol_DEC", "9216000"},
      {"Edit_V_Guidage_AD", "106.959"},  {"Edit_V_Guidage_DEC", "0.00"},
      {"Edit_V_Corr_P_AD", "133.70"},    {"Edit_V_Corr_M_AD", "85.57"},
      {"Edit_V_Corr_P_DEC", "39.57"},    {"Edit_V_Corr_M_DEC", "39.57"},
      {"Edit_V_Point_L_AD", "2560.00"},  {"Edit_V_Point_L_DEC", "2560.00"},
      {"Edit_V_Point_R_AD", "51200.00"}, {"Edit_V_Point_R_DEC", "51200.00"},
  };
  for (const auto& [field, text] : fields) EXPECT_EQ(dialog.Text(field), text) << field;

  // Actuel disables Utiliser again and rewrites the label with "uPas/tour"; the exact text is
  // checked.
  dialog.Click("Button_Actuel");
  EXPECT_FALSE(dialog.Enabled("Button_Utiliser"));
  EXPECT_EQ(dialog.Text("LabelResolAlpha"), "Résolution codeur = 9216000 uPas/tour 0.14 \"/µpas");

  // A refused evaluation leaves nothing to transfer.
  dialog.SetText("EditResolDelta", "0");
  // A zero Delta reduction makes the evaluation fail. No results are kept, Utiliser stays
  // disabled, and the message names the "Roue dentée Delta" field.
  dialog.Click("Button_Evaluer");
  EXPECT_FALSE(dialog.Enabled("Button_Utiliser"));
  EXPECT_FALSE(dialog.Results().has_value());
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().find("Roue dentée Delta"), std::string::npos);
}

TEST_F(SetupDialogTest, AppliquerRedrawsTheFootForTheTypedLatitude) {
  // The latitude is typed as degrees, minutes, seconds and hundredths of a second.
  for (const auto& [field, text] : {std::pair{"NbreEditLatDeg", "33"},
                                    {"NbreEditLatMin", "51"},
                                    {"NbreEditLatSec", "35"},
                                    {"NbreEditLatSec100", "93"}})
    dialog.SetText(field, text);
  dialog.SetChecked("CheckBoxSouth", true);
  dialog.Click("ButtonApplyLatLong");
  // 33° 51′ 35.93″ south is about -33.86°, about -0.591 radians. The check flag makes the sign
  // negative, and the southern foot image replaces the northern one.
  EXPECT_NEAR(dialog.Flatitude, -(33 + 51 / 60.0 + 35.93 / 3600) * 3.14159265358979 / 180, 1e-12);
  EXPECT_TRUE(Shown("Image_Pied_HemisphereSud"));
  EXPECT_FALSE(Shown("Image_Pied"));

  // A minutes field that is not a number makes Appliquer report an error naming "Latitude
  // (minutes)".
  dialog.SetText("NbreEditLatMin", "-");
  dialog.Click("ButtonApplyLatLong");
  EXPECT_NE(ui.messages.back().find("Latitude (minutes)"), std::string::npos);
}

TEST_F(SetupDialogTest, OkIsRefusedWhileTheCheckNamesAField) {
  std::optional<std::string> refusal = "Valeur incorrecte dans le champ « Altitude » : x";
  // The hook returns the refusal text, or nullopt to allow OK; Choose(0) picks OK.
  dialog.checkBeforeOk = [&] { return refusal; };
  dialog.Choose(0);
  // While the hook refuses, the result stays None and the refusal text is shown as the latest
  // message.
  EXPECT_EQ(dialog.Result(), ModalResult::None);
  EXPECT_EQ(ui.messages.back(), *refusal);
  refusal.reset();
  dialog.Choose(0);
  EXPECT_EQ(dialog.Result(), ModalResult::Ok);
}

TEST_F(SetupDialogTest, SauverReplacesOnlyItsKeysInAnExistingFile) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/zelt32.ini";
  {
    // The existing file has keys in three sections; only some of them are the dialog's own.
    std::ofstream out(path);
    out << "[Configuration]\nPort=4\nLastAlpha=1.5\n[Parameters]\nBacklash=20\nResol_AD=1\n"
           "[PEC]\nActivated=1\n";
  }
  dialog.SetText("ComboBoxNumCOM", "7");
  dialog.SetText("Edit_Resol_AD", "4608000");
  dialog.SetText("Edit_Resol_DEC", "9216000");
  dialog.SetText("Edit_V_Guidage_AD", "53.479");
  dialog.SetChecked("CheckBox_DIR_DEC", true);
  dialog.SetItemIndex("RadioGroup_Raquette", 1);
  // Index -1 (no selection) is saved as Accel_DEC=0.
  dialog.SetItemIndex("ComboBox_Accel_DEC", -1);
  // Sauver asks for a file to save to, which the hook confirms with save == true.
  dialog.chooseFile = [&](bool save) -> std::optional<std::string> {
    EXPECT_TRUE(save);
    return path;
  };
  dialog.Click("Button_Sauver");

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Port and Resol_AD are replaced in place, while LastAlpha, Backlash and the PEC section stay
  // untouched. The other dialog keys are added after them in a fixed order, and an empty field is
  // written as an empty value.
  EXPECT_EQ(text.str(),
            "[Configuration]\nPort=7\nLastAlpha=1.5\n[Parameters]\nBacklash=20\n"
            "Resol_AD=4608000\nDIR_AD=0\nDIR_DEC=1\nRaq_Can=1\nResol_DEC=9216000\n"
            "ReducAlpha=360\nReducDelta=360\nV_Guidage_AD=53.479\nV_Guidage_DEC=\n"
            "V_Corr_P_AD=\nV_Corr_P_DEC=\nV_Corr_M_AD=\nV_Corr_M_DEC=\nV_Point_L_AD=\n"
            "V_Point_L_DEC=\nV_Point_R_AD=\nV_Point_R_DEC=\nAccel_AD=1\nAccel_DEC=0\n"
            "[PEC]\nActivated=1\n");
}

TEST_F(SetupDialogTest, ChargerFillsTheParametersPageAndAValidPort) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/saved.ini";
  {
    std::ofstream out(path);
    // The file mixes a valid port, a nonzero direction, an unreadable resolution "abc" and several
    // keys left out.
    out << "[Configuration]\nPort=12\n[Parameters]\nDIR_AD=5\nRaq_Can=1\nResol_AD=abc\n"
           "V_Point_R_DEC=50000.00\nAccel_AD=3\nReducDelta=180\n";
  }
  dialog.chooseFile = [&](bool) -> std::optional<std::string> { return path; };
  dialog.Click("Button_Charger");
  // A port inside 0..255 fills both the drop-down and the forced port field.
  EXPECT_EQ(dialog.Text("ComboBoxNumCOM"), "12");
  EXPECT_EQ(dialog.Text("NbreEditPortSerieForced"), "12");
  // DIR_AD=5 checks the direction box.
  EXPECT_TRUE(dialog.Checked("CheckBox_DIR_AD"));
  EXPECT_EQ(dialog.ItemIndex("RadioGroup_Raquette"), 1);
  // The unreadable "abc" does not appear; the field reads 4608000 instead.
  EXPECT_EQ(dialog.Text("Edit_Resol_AD"), "4608000");
  EXPECT_EQ(dialog.Text("Edit_V_Point_R_DEC"), "50000.00");
  // V_Guidage_AD is not in the file and reads "1".
  EXPECT_EQ(dialog.Text("Edit_V_Guidage_AD"), "1");
  EXPECT_EQ(dialog.ItemIndex("ComboBox_Accel_AD"), 3);
  EXPECT_EQ(dialog.Text("EditResolDelta"), "180");

  // A port outside 0..255 does not reach the port fields; a cancelled file dialog does nothing.
  { std::ofstream(path) << "[Configuration]\nPort=300\n"; }
  dialog.Click("Button_Charger");
  // Port 300 lies outside 0..255, so the port fields keep 12.
  EXPECT_EQ(dialog.Text("ComboBoxNumCOM"), "12");
  dialog.chooseFile = [](bool) -> std::optional<std::string> { return std::nullopt; };
  dialog.Click("Button_Charger");
  // The "1" comes from the Port=300 load, which has no V_Point_R_DEC key; the cancelled chooser
  // changed nothing after it.
  EXPECT_EQ(dialog.Text("Edit_V_Point_R_DEC"), "1");

  // The port the search found (its field disabled) stays.
  { std::ofstream(path) << "[Configuration]\nPort=9\n"; }
  dialog.chooseFile = [&](bool) -> std::optional<std::string> { return path; };
  // A disabled drop-down keeps its port on load, and only the forced port field takes the file's
  // 9.
  dialog.SetEnabled("ComboBoxNumCOM", false);
  dialog.Click("Button_Charger");
  EXPECT_EQ(dialog.Text("ComboBoxNumCOM"), "12");
  EXPECT_EQ(dialog.Text("NbreEditPortSerieForced"), "9");
}

}  // namespace
}  // namespace zelt::config
