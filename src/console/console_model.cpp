/*
 * Holds the console's display state: the page, whether updates run, and the texts and button
 * states drawn by the form. Update turns a copy of the console values plus the flags into
 * formatted texts. SetButtons derives the PEC buttons from the controller's status byte. The click
 * methods and the load and save checks then read those button states. RenderInfos gives the Infos
 * page as plain lines.
 */
#include "console/console_model.h"

#include <cmath>
#include <exception>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"

namespace zelt::diag {
namespace {

// Indexed by the status nibble 0..3. Any other nibble leaves the previous text in place.
const char* const kPecStatusTexts[] = {
    "Correction ZELT des erreurs périodiques inactive",
    "Correction ZELT des erreurs périodiques active",
    "En attente du passage à zéro pour synchronisation!",
    "Enregistrement des corrections en cours !",
};

std::string ActiveText(bool active) {
  return active ? "Actif" : "Inactif";
}

}  // namespace

std::string HourAngleText(double hours, double minutes, double seconds) {
  // signbit tells -0.0 from +0.0, so the first hour east of the meridian still shows "-".
  const char* sign = std::signbit(hours) ? "-" : "+";
  // Example: hours -0.0, minutes 30 and seconds 5.25 give "- 00:30:5.25". %2.2f pads only to width
  // 2, so seconds are not zero-padded.
  return Format("%s %02d:%02d:%2.2f", sign, Round(std::fabs(hours)), Round(minutes), seconds);
}

void ConsoleModel::Show() {
  page_ = ConsolePage::Infos;
  running_ = true;
}

void ConsoleModel::Hide() {
  running_ = false;
}

std::optional<std::string> ConsoleModel::Update(const InfosConsoleVar& values,
                                                const ConsoleFlags& flags) {
  try {
    FillFields(values, flags);
    return std::nullopt;
  } catch (const std::exception& e) {
    // Any std::exception from the fill becomes a returned message. Texts filled before the throw
    // keep their new values.
    return "Exception dans HandleMessageUpdate : " + std::string(e.what());
  }
}

void ConsoleModel::FillFields(const InfosConsoleVar& v, const ConsoleFlags& flags) {
  ConsoleTexts& t = texts_;
  t.EditGuideStr = Format("%1.5f", v.measuredAlphaRate);
  t.EditVitesseStr = Format("%1.5f", v.controllerRate);
  t.EditEncRA = Format("%d", v.alphaCounter);
  // The quotient is computed before the zero check, so a zero or non-finite result falls back to
  // "!!!!". Example: rates 100 and 50 give "2.00000".
  const double factor = std::fabs(v.controllerRate / v.measuredAlphaRate);
  t.EditFactVitesse =
      v.measuredAlphaRate != 0 && std::isfinite(factor) ? Format("%1.5f", factor) : "!!!!";
  t.EditSpeedDECuSteps = Format("%1.5f", v.measuredDeltaRate);
  t.EditEncDEC = Format("%d", v.deltaCounter);
  t.EditAngleHor = HourAngleText(v.hourAngleHours, v.hourAngleMinutes, v.hourAngleSeconds);
  t.EditPec_posi = flags.pecActive ? Format("%d", Round(v.pecPosition)) : "Non disponible";
  t.LabelKing = ActiveText(flags.kingActive);
  t.LabelPEC = ActiveText(flags.pecActive);
  const double relative = v.computedRate / flags.trackingRate;
  t.EditFactVitesseCalc =
      flags.trackingRate != 0 && std::isfinite(relative) ? Format("%1.7f", relative) : "???";
  t.Panel_Index_Pec = Format("%d", v.indexByte);
  t.Panel_compteur_Pec = Format("%d", v.pecIndexCopy);
  t.Panel_prochaine_correction = Format("%d", v.nextCorrection);
  // Copied before the parked override below, so the PEC page still shows the rate while Infos
  // shows "PARK!".
  t.Panel_vitesse = t.EditVitesseStr;
  if (v.statusNibble >= 0 && v.statusNibble <= 3)
    t.Panel_info_pec = kPecStatusTexts[v.statusNibble];
  if (v.parkedByte == 1) t.EditVitesseStr = "PARK!";
  SetButtons(v.statusByte);
}

void ConsoleModel::SetButtons(int32_t s) {
  ConsoleTexts& t = texts_;
  bool others;
  // Status above 1 shows "Désactiver" disabled, 1 shows it enabled, and 0 shows "Activer". The
  // other four buttons are enabled only at 0.
  if (s > 1) {
    t.ButtonActiverPEC = {"Désactiver", false};
    others = false;
  } else if (s == 1) {
    t.ButtonActiverPEC = {"Désactiver", true};
    others = false;
  } else if (s == 0) {
    t.ButtonActiverPEC = {"Activer", true};
    others = true;
  } else {
    // A negative status leaves every button as it was.
    return;
  }
  for (ConsoleButton* b :
       {&t.ButtonEnregistrerPEC, &t.ButtonEffacerMem, &t.ButtonCHargerPEC, &t.ButtonSauverPEC})
    b->enabled = others;
}

void ConsoleModel::ActivatePecClicked(PecRequests& requests) const {
  if (!Clickable(texts_.ButtonActiverPEC)) return;
  // The request toggles: it asks to deactivate only while the status panel shows the active text,
  // and to activate otherwise.
  if (texts_.Panel_info_pec == kPecActiveText)
    requests.deactivate = true;
  else
    requests.activate = true;
}

void ConsoleModel::RecordPecClicked(PecRequests& requests) const {
  if (Clickable(texts_.ButtonEnregistrerPEC)) requests.record = true;
}

void ConsoleModel::ErasePecClicked(PecRequests& requests) const {
  if (Clickable(texts_.ButtonEffacerMem)) requests.erase = true;
}

bool ConsoleModel::LoadPecAllowed() const {
  return Clickable(texts_.ButtonCHargerPEC);
}

bool ConsoleModel::SavePecAllowed() const {
  return Clickable(texts_.ButtonSauverPEC);
}

std::optional<int32_t> ConsoleModel::DeltaMoveSteps(std::string_view editText) {
  int64_t steps = 0;
  // Text that parses but overflows int32, such as "3000000000", gives no steps instead of a
  // wrapped value.
  if (!ParseInt64(editText, steps) || steps < INT32_MIN || steps > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(steps);
}

// Covers only the Infos page: its values and the differential rates, one labelled line each, under
// the caption.
std::string ConsoleModel::RenderInfos() const {
  const ConsoleTexts& t = texts_;
  std::string out;
  const auto line = [&out](std::string_view label, const std::string& value) {
    out.append(label).append(" ").append(value).append("\n");
  };
  out.append(kConsoleCaption).append(" - Infos\n");
  line("Vitesse Alpha (µstep/sec) :", t.EditGuideStr);
  line("Vitesse Delta (µstep/sec) :", t.EditSpeedDECuSteps);
  line("Encodeurs RA :", t.EditEncRA);
  line("Encodeurs DEC :", t.EditEncDEC);
  line("Facteur de vitesse :", t.EditFactVitesse);
  line("Vitesse ZELT (µstep/sec) :", t.EditVitesseStr);
  line("Angle Horaire :", t.EditAngleHor);
  line("PEC QUIRA position (sec d'arc) :", t.EditPec_posi);
  out.append("Vitesses differentielles\n");
  line("  Vitesse de King :", t.LabelKing);
  line("  Vitesse de PEC :", t.LabelPEC);
  line("  Vitesse relative (calcul) :", t.EditFactVitesseCalc);
  return out;
}

}  // namespace zelt::diag
