// The console window's model: its two pages, every field's text from one copy of the console
// values (InfosConsoleVar), the PEC status texts and button states by the controller's status
// byte, the requests for the controller's built-in PEC, the raw Delta step move and a plain-text
// rendering of the "Infos" page. No OS call; the window (or a native host printing each second)
// renders it. Main thread only; the caller copies InfosConsoleVar under ConsoleLock and holds
// PecRequestLock while a click sets a request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diag/console_values.h"

namespace zelt::diag {

enum class ConsolePage { Infos, PecInterne };

// What the console shows besides InfosConsoleVar, read at each update.
struct ConsoleFlags {
  bool kingActive = false;
  bool pecActive = false;   // the library's own PEC
  double trackingRate = 0;  // current tracking rate, microsteps per second
};

struct ConsoleButton {
  std::string caption;
  bool enabled = true;
};

// Field texts, named after the window's controls.
struct ConsoleTexts {
  // Page "Infos"
  std::string EditGuideStr;        // measured Alpha rate, "%1.5f"
  std::string EditSpeedDECuSteps;  // measured Delta rate, "%1.5f"
  std::string EditEncRA;           // Alpha counter
  std::string EditEncDEC;          // Delta counter
  std::string EditFactVitesse;     // |controller rate / measured Alpha rate|, "%1.5f" or "!!!!"
  std::string EditVitesseStr;      // controller rate, "%1.5f", or "PARK!"
  std::string EditAngleHor;        // "+ 05:07:5.50"
  std::string EditPec_posi;        // rounded PEC position, or "Non disponible"
  std::string LabelKing = "????";  // "Actif" / "Inactif"
  std::string LabelPEC = "????";
  std::string EditFactVitesseCalc;  // computed rate / tracking rate, "%1.7f" or "???"
  // Page "PEC Interne"
  std::string Panel_info_pec;  // controller PEC status text
  std::string Panel_vitesse;   // EditVitesseStr before the parked override
  std::string Panel_Index_Pec;
  std::string Panel_compteur_Pec;
  std::string Panel_prochaine_correction;
  ConsoleButton ButtonActiverPEC{"Activer", true};
  ConsoleButton ButtonEnregistrerPEC{"Enregistrer Corrections", true};
  ConsoleButton ButtonEffacerMem{"Effacer PEC", true};
  ConsoleButton ButtonCHargerPEC{"Charger Pec", true};
  ConsoleButton ButtonSauverPEC{"Sauver Pec ", true};
};

inline constexpr std::string_view kConsoleCaption = "Console ZELT";
inline constexpr std::string_view kConsoleUpdatePlace = "TFormConsole.HandleMessageUpdate";
inline constexpr std::string_view kPecActiveText = "Correction ZELT des erreurs périodiques active";

// The hour angle as the console writes it: sign ("+" for 0 and above, "-" below, -0 included),
// a blank, the hours rounded with two digits at least, ":", the minutes rounded with two digits
// at least, ":", the seconds with "%2.2f". -12 h 30 min gives "- 12:30:0.00".
std::string HourAngleText(double hours, double minutes, double seconds);

class ConsoleModel {
 public:
  static constexpr int kInfosHeight = 375;       // form height on page "Infos"
  static constexpr int kPecInterneHeight = 233;  // on page "PEC Interne"

  // Showing selects the first page and starts the one-second update; hiding stops it.
  void Show();
  void Hide();
  bool UpdatesRunning() const { return running_; }

  void SelectPage(ConsolePage page) { page_ = page; }
  ConsolePage Page() const { return page_; }
  int Height() const { return page_ == ConsolePage::Infos ? kInfosHeight : kPecInterneHeight; }

  // The page "PEC Interne" is disabled while the library's own PEC runs, so the controller's
  // built-in PEC cannot run at the same time.
  void SetLibraryPecRunning(bool running) { pecPageEnabled_ = !running; }
  bool PecPageEnabled() const { return pecPageEnabled_; }

  // HandleMessageUpdate: fills the fields from the copy. A field that cannot be formatted shows
  // "!!!!" or "???"; any other error stops the update where it happened and is returned as the
  // line to log at kConsoleUpdatePlace ("Exception dans HandleMessageUpdate : " + message).
  std::optional<std::string> Update(const InfosConsoleVar& values, const ConsoleFlags& flags);
  const ConsoleTexts& Texts() const { return texts_; }

  // Button clicks; ignored while the button or the page "PEC Interne" is disabled.
  // Activer: the deactivate request when the status text says the controller's PEC is active,
  // else the activate request. Enregistrer: record. Effacer: erase.
  void ActivatePecClicked(PecRequests& requests) const;
  void RecordPecClicked(PecRequests& requests) const;
  void ErasePecClicked(PecRequests& requests) const;
  // Charger / Sauver are allowed (the caller then runs the file dialog and the port sequence).
  bool LoadPecAllowed() const;
  bool SavePecAllowed() const;

  // "Envoyer": the Delta step count of the edit's text; nothing (the click is ignored) for a
  // text that is not a 32-bit integer.
  static std::optional<int32_t> DeltaMoveSteps(std::string_view editText);

  // The page "Infos" as plain text, one "label value" line per field.
  std::string RenderInfos() const;

 private:
  void FillFields(const InfosConsoleVar& v, const ConsoleFlags& flags);
  void SetButtons(int32_t statusByte);
  bool Clickable(const ConsoleButton& button) const { return pecPageEnabled_ && button.enabled; }

  ConsoleTexts texts_;
  ConsolePage page_ = ConsolePage::Infos;
  bool running_ = false;
  bool pecPageEnabled_ = true;
};

}  // namespace zelt::diag
