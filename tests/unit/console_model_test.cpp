/*
 * Tests ConsoleModel, which turns one InfosConsoleVar record plus a three-part status into the
 * console's display texts and button states. Update fills the fields in a fixed order and returns
 * an error line when one of them fails. The PEC status nibble chooses the PEC panel text and which
 * PEC buttons are enabled. Those enabled states, together with the library-PEC flag, decide which
 * request flags the click methods set. Page selection, the form height, Show/Hide of the updates
 * and the parsing of the Delta-move text are checked on their own.
 */
#include "console/console_model.h"

#include <gtest/gtest.h>

#include <string>

namespace zelt::diag {
namespace {

// Sample record shared by the tests, each of which changes only the fields it is about. Its status
// fields stay at their defaults, which the tests below treat as status 0.
InfosConsoleVar Values() {
  InfosConsoleVar v;
  v.measuredAlphaRate = 53.5;
  v.measuredDeltaRate = -1.25;
  v.controllerRate = 107;
  v.computedRate = 53.49;
  v.alphaCounter = -123456;
  v.deltaCounter = 789;
  v.hourAngleHours = 3;
  v.hourAngleMinutes = 7;
  v.hourAngleSeconds = 5.5;
  v.pecPosition = 120.6;
  v.indexByte = 4;
  v.pecIndexCopy = 24600;
  v.nextCorrection = 600;
  return v;
}

TEST(ConsoleModel, InfosFields) {
  ConsoleModel m;
  EXPECT_EQ(m.Texts().LabelKing, "????");
  // The second argument is two flags and a number. With both flags true, both labels read "Actif".
  // Update returns nullopt when every field was filled.
  EXPECT_EQ(m.Update(Values(), {true, true, 53.48}), std::nullopt);
  const ConsoleTexts& t = m.Texts();
  EXPECT_EQ(t.EditGuideStr, "53.50000");
  EXPECT_EQ(t.EditSpeedDECuSteps, "-1.25000");
  EXPECT_EQ(t.EditEncRA, "-123456");
  EXPECT_EQ(t.EditEncDEC, "789");
  EXPECT_EQ(t.EditFactVitesse, "2.00000");
  EXPECT_EQ(t.EditVitesseStr, "107.00000");
  EXPECT_EQ(t.EditAngleHor, "+ 03:07:5.50");
  // A PEC position of 120.6 is shown rounded to the nearest integer, "121".
  EXPECT_EQ(t.EditPec_posi, "121");
  EXPECT_EQ(t.LabelKing, "Actif");
  EXPECT_EQ(t.LabelPEC, "Actif");
  EXPECT_EQ(t.EditFactVitesseCalc, "1.0001870");
  EXPECT_EQ(t.Panel_Index_Pec, "4");
  EXPECT_EQ(t.Panel_compteur_Pec, "24600");
  EXPECT_EQ(t.Panel_prochaine_correction, "600");
  EXPECT_EQ(t.Panel_vitesse, "107.00000");

  const std::string text = m.RenderInfos();
  EXPECT_NE(text.find("Vitesse Alpha (µstep/sec) : 53.50000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Angle Horaire : + 03:07:5.50\n"), std::string::npos);
  EXPECT_NE(text.find("Vitesse de King : Actif\n"), std::string::npos);
}

TEST(ConsoleModel, FieldsWithoutValueAndTheParkedMount) {
  ConsoleModel m;
  InfosConsoleVar v = Values();
  v.measuredAlphaRate = 0;
  v.parkedByte = 1;
  m.Update(v, {false, false, 0});
  const ConsoleTexts& t = m.Texts();
  EXPECT_EQ(t.EditFactVitesse, "!!!!");
  EXPECT_EQ(t.EditFactVitesseCalc, "???");
  EXPECT_EQ(t.EditPec_posi, "Non disponible");
  EXPECT_EQ(t.LabelPEC, "Inactif");
  EXPECT_EQ(t.EditVitesseStr, "PARK!");
  // The park override replaces only EditVitesseStr. Panel_vitesse was filled earlier and keeps the
  // rate.
  EXPECT_EQ(t.Panel_vitesse, "107.00000");  // copied before the override
}

TEST(ConsoleModel, HourAngleTexts) {
  struct Case {
    double h, m, s;
    const char* text;
  };
  // The sign comes from the hours' sign bit, so -0.0 still prints "-". Seconds get two decimals
  // without carrying, so 59.994 prints as "59.99" rather than rolling over to 60.
  const Case cases[] = {
      {-12, 30, 0, "- 12:30:0.00"},      {3, 7, 5.5, "+ 03:07:5.50"}, {0, 0, 0, "+ 00:00:0.00"},
      {-0.0, 30, 0, "- 00:30:0.00"},  // east of the meridian within the first hour
      {11, 59, 59.994, "+ 11:59:59.99"},
  };
  for (const Case& c : cases) EXPECT_EQ(HourAngleText(c.h, c.m, c.s), c.text);
}

TEST(ConsoleModel, PecStatusTextsAndButtons) {
  struct Case {
    int32_t status;  // full status byte; its low four bits are the PEC status
    const char* info;
    const char* activer;
    bool activerEnabled, othersEnabled;
  };
  const Case cases[] = {
      {0, "Correction ZELT des erreurs périodiques inactive", "Activer", true, true},
      {1, "Correction ZELT des erreurs périodiques active", "Désactiver", true, false},
      {2, "En attente du passage à zéro pour synchronisation!", "Désactiver", false, false},
      {3, "Enregistrement des corrections en cours !", "Désactiver", false, false},
  };
  for (const Case& c : cases) {
    ConsoleModel m;
    InfosConsoleVar v = Values();
    v.statusByte = c.status;
    // The nibble is set by hand because the test writes both fields of the record directly.
    v.statusNibble = c.status & 15;
    m.Update(v, {});
    const ConsoleTexts& t = m.Texts();
    EXPECT_EQ(t.Panel_info_pec, c.info);
    EXPECT_EQ(t.ButtonActiverPEC.caption, c.activer);
    EXPECT_EQ(t.ButtonActiverPEC.enabled, c.activerEnabled) << c.status;
    for (const ConsoleButton* b :
         {&t.ButtonEnregistrerPEC, &t.ButtonEffacerMem, &t.ButtonCHargerPEC, &t.ButtonSauverPEC})
      EXPECT_EQ(b->enabled, c.othersEnabled) << c.status;
  }
  // An unknown status keeps the previous text.
  ConsoleModel m;
  InfosConsoleVar v = Values();
  v.statusNibble = 1;
  v.statusByte = 1;
  m.Update(v, {});
  // Nibble 9 matches no known status, so the panel keeps the text chosen by the previous update.
  v.statusNibble = 9;
  m.Update(v, {});
  EXPECT_EQ(m.Texts().Panel_info_pec, "Correction ZELT des erreurs périodiques active");
}

TEST(ConsoleModel, PecRequests) {
  ConsoleModel m;
  InfosConsoleVar v = Values();
  m.Update(v, {});  // status 0: all buttons enabled
  PecRequests r;
  m.ActivatePecClicked(r);
  m.RecordPecClicked(r);
  m.ErasePecClicked(r);
  EXPECT_TRUE(r.activate && r.record && r.erase);
  EXPECT_FALSE(r.deactivate);

  v.statusByte = v.statusNibble = 1;  // the controller's PEC runs
  m.Update(v, {});
  r = {};
  m.ActivatePecClicked(r);
  m.RecordPecClicked(r);  // disabled
  // While the controller's PEC runs, the Activer button turns into Désactiver, so its click sets
  // deactivate instead of activate.
  EXPECT_TRUE(r.deactivate);
  EXPECT_FALSE(r.activate || r.record);

  // The library's own PEC disables the whole page.
  v.statusByte = v.statusNibble = 0;
  m.Update(v, {});
  // The library's PEC flag overrides the status: clicks are ignored and loading is refused.
  // Clearing the flag allows a save again.
  m.SetLibraryPecRunning(true);
  r = {};
  m.ActivatePecClicked(r);
  m.ErasePecClicked(r);
  EXPECT_FALSE(r.activate || r.erase);
  EXPECT_FALSE(m.LoadPecAllowed());
  EXPECT_FALSE(m.PecPageEnabled());
  m.SetLibraryPecRunning(false);
  EXPECT_TRUE(m.SavePecAllowed());
}

TEST(ConsoleModel, PagesAndDeltaMove) {
  ConsoleModel m;
  // The height follows the page: 233 for the PEC page, 375 for Infos. Show always returns to the
  // Infos page and starts the updates.
  m.SelectPage(ConsolePage::PecInterne);
  EXPECT_EQ(m.Height(), 233);
  m.Show();
  EXPECT_EQ(m.Page(), ConsolePage::Infos);
  EXPECT_EQ(m.Height(), 375);
  EXPECT_TRUE(m.UpdatesRunning());
  m.Hide();
  EXPECT_FALSE(m.UpdatesRunning());

  // Surrounding spaces are accepted. Fractions, letters, empty text and values beyond 2147483647,
  // such as 3000000000, give nullopt.
  EXPECT_EQ(ConsoleModel::DeltaMoveSteps("-250"), -250);
  EXPECT_EQ(ConsoleModel::DeltaMoveSteps(" 0 "), 0);
  for (const char* bad : {"", "12.5", "abc", "3000000000"})
    EXPECT_EQ(ConsoleModel::DeltaMoveSteps(bad), std::nullopt) << bad;
}

TEST(ConsoleModel, FailedUpdateIsReportedAndStops) {
  ConsoleModel m;
  InfosConsoleVar v = Values();
  v.pecPosition = 1e300;  // no integer for it
  const auto line = m.Update(v, {false, true, 53.48});
  ASSERT_TRUE(line);
  // The failing field's error text goes into the returned line. Fields filled before it, such as
  // EditGuideStr, keep their new texts, while later ones keep their old texts.
  EXPECT_EQ(*line, "Exception dans HandleMessageUpdate : Range check error");
  EXPECT_EQ(m.Texts().LabelKing, "????");  // filled after the failing field
  EXPECT_EQ(m.Texts().EditGuideStr, "53.50000");
}

}  // namespace
}  // namespace zelt::diag
