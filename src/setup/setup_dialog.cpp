/*
 * Models the setup dialog as a list of named controls created from SetupDialogLayout, read and
 * written by name through Text, SetText, SetChecked, SetItemIndex and SetSpinValue. A setter that
 * actually changes a checked state, an item index or a spin value calls Changed, which keeps
 * visibility, enabled states and the flip-angle range in step. Click sends each button to the
 * calculator, the latitude, the memory callbacks, the parameter file, or OK and Cancel, and shows
 * a DriverError from a button as a refusal box. The view's entry points look controls up through
 * Named and skip unknown names, while Get raises on them.
 */
#include "setup/setup_dialog.h"

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "config/parameter_save_file.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zelt::config {
namespace {

// Splits on '|': "a|b" gives {"a", "b"}, "a|" gives {"a", ""}, and an empty text gives no items;
// at the last piece `bar` is npos and substr takes the rest of the text.
std::vector<std::string> SplitItems(std::string_view items) {
  std::vector<std::string> out;
  if (items.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t bar = items.find('|', start);
    out.emplace_back(items.substr(start, bar - start));
    if (bar == std::string_view::npos) return out;
    start = bar + 1;
  }
}

constexpr const char* kPecRows[] = {"Periode", "Phase", "Amplitude"};

// For example, PecField("Phase", 2) gives "NbreEditPhase_PEC_2".
std::string PecField(const char* row, int index) {
  return std::string("NbreEdit") + row + "_PEC_" + std::to_string(index);
}

}  // namespace

// For example, ("Latitude (degrés)", kExpectNumber) gives "Valeur incorrecte dans le champ «
// Latitude (degrés) » : " followed by the expected text.
std::string FieldRefusalText(std::string_view field, std::string_view expected) {
  return "Valeur incorrecte dans le champ « " + std::string(field) +
         " » : " + std::string(expected);
}

// Any suffix other than "_AD" gets the DEC firmware label.
AxisControlNames AxisControls(std::string_view suffix) {
  const std::string s(suffix);
  return {"Edit_V_Guidage" + s,
          "Edit_V_Corr_P" + s,
          "Edit_V_Corr_M" + s,
          "Edit_V_Point_L" + s,
          "Edit_V_Point_R" + s,
          "ComboBox_Accel" + s,
          "Edit_Resol" + s,
          "CheckBox_DIR" + s,
          s == "_AD" ? "LabelFirmwareAD" : "LabelFirmwareDEC"};
}

SetupDialog::SetupDialog(platform::Ui& ui, double latitude, const std::string& documentsFolder)
    : Flatitude(latitude), ui_(ui), activePage_("TabSheetParametres") {
  for (const ControlSpec& spec : SetupDialogLayout()) {
    Control c;
    // Points into the storage SetupDialogLayout returns, which therefore has to outlive the
    // dialog.
    c.spec = &spec;
    c.caption = spec.caption;
    c.hint = spec.hint;
    c.text = spec.text;
    c.items = SplitItems(spec.items);
    // A single `initial` value from the spec seeds the item index, the checked state and the spin
    // value alike.
    c.itemIndex = spec.initial;
    c.checked = spec.initial != 0;
    c.value = spec.initial;
    c.min = spec.min;
    c.max = spec.max;
    c.visible = spec.visible;
    c.enabled = spec.enabled;
    if (spec.kind == ControlKind::NumberEdit) {
      // Every number edit starts as kAnyNumber; SetText also makes the layout text its remembered
      // text.
      c.number = std::make_unique<NbreEdit>(ui_);
      c.number->SetTypeData(NbreEdit::kAnyNumber);
      c.number->SetText(std::string(spec.text));
    }
    controls_.push_back(std::move(c));
  }
  // The log folder of this machine, with a separator at its end.
  const std::string logFolder =
      platform::JoinPath(platform::JoinPath(documentsFolder, "ZELT32"), "ZELT32_logs");
  // Find raises if the layout has no CheckBoxLogFile.
  Find("CheckBoxLogFile").hint =
      "Il sera dans ce répertoire : " + logFolder + std::string(1, platform::PathSeparator());
}

// A linear search by name; an unknown name reaches Raise, so Get has no normal way to return
// without a control.
const SetupDialog::Control& SetupDialog::Get(std::string_view name) const {
  for (const Control& c : controls_)
    if (c.spec->name == name) return c;
  Raise(Format("Contrôle inconnu : %s", name));
}

SetupDialog::Control& SetupDialog::Find(std::string_view name) {
  return const_cast<Control&>(Get(name));
}

// A number edit gives its shown text and a label gives its caption; every other kind gives its
// text field.
std::string SetupDialog::Text(std::string_view name) const {
  const Control& c = Get(name);
  if (c.number) return c.number->Text();
  if (c.spec->kind == ControlKind::Label) return c.caption;
  return c.text;
}

void SetupDialog::SetText(std::string_view name, const std::string& text) {
  Control& c = Find(name);
  if (c.number)
    c.number->SetText(text);
  else if (c.spec->kind == ControlKind::Label)
    c.caption = text;
  else
    c.text = text;
}

// Only number edits go through the typed-text check; the other kinds behave as SetText.
void SetupDialog::TypeText(std::string_view name, const std::string& text) {
  Control& c = Find(name);
  if (c.number)
    c.number->Edit(text);
  else
    SetText(name, text);
}

void SetupDialog::SetChecked(std::string_view name, bool checked) {
  Control& c = Find(name);
  // Setting the same state again does not run Changed.
  if (c.checked == checked) return;
  c.checked = checked;
  Changed(std::string(name));
}

void SetupDialog::SetItemIndex(std::string_view name, int index) {
  Control& c = Find(name);
  // An index outside -1..items-1 becomes -1; with three items, 5 gives -1.
  if (index < -1 || index >= static_cast<int>(c.items.size())) index = -1;
  if (c.itemIndex == index) return;
  c.itemIndex = index;
  Changed(std::string(name));
}

void SetupDialog::SetSpinValue(std::string_view name, int value) {
  Control& c = Find(name);
  // The bounds hold even when they meet (the flip angle between two critical angles of 0).
  if (c.min <= c.max) value = std::clamp(value, c.min, c.max);
  if (c.value == value) return;
  c.value = value;
  Changed(std::string(name));
}

void SetupDialog::Changed(const std::string& name) {
  if (name == "CheckBoxAutoCOM") {
    const bool automatic = Checked(name);
    SetVisible("ComboBoxNumCOM", automatic);
    SetVisible("NbreEditPortSerieForced", !automatic);
  } else if (name == "CheckBoxLogFile") {
    // The question is asked only while `creating` is false; an answer other than OK unchecks the
    // box directly, so Changed does not run again.
    if (Checked(name) && !creating) {
      const platform::ModalResult answer =
          ui_.Ask({kLogQuestionId, kLogQuestionText, platform::BoxKind::Confirmation,
                   platform::BoxButtons::OkCancel, platform::ModalResult::Ok});
      if (answer != platform::ModalResult::Ok) Find(name).checked = false;
    }
  } else if (name == "RadioGroupTypeMonture") {
    // Item 1 is the one that shows the German-mount groups; any other index, -1 included, shows
    // the fork-mount groups.
    const bool german = ItemIndex(name) == 1;
    SetVisible("GroupBoxMontureAllemande", german);
    SetVisible("GroupBox_aide_allemande1", german);
    SetVisible("GroupBox_aide_allemande2", german);
    SetVisible("GroupBoxMontureFourche", !german);
    SetVisible("GroupBox_aide_fourche", !german);
  } else if (name == "RadioGroupAlgorithmePointage") {
    const bool meridien = ItemIndex(name) == 1;
    SetVisible("Image_meridien", meridien);
    SetVisible("Image_antimeridien", !meridien);
  } else if (name == "RadioGroup_retournement") {
    SetVisible("GroupBox_Avertissement", ItemIndex(name) == 0);
  } else if (name == "RadioGroupEtatTelescope") {
    RedrawTubeAndFoot();
  } else if (name == "SpinEdit_Angle_horaire_critique_Est" ||
             name == "SpinEdit_Angle_horaire_critique_Ouest") {
    HoldFlipAngle();
  } else if (name == "CheckBoxActivateBacklash") {
    SetVisible("GroupBox_Parametres_Correction_Jeux", Checked(name));
  } else if (name == "CheckBoxActivatePEC") {
    // Enables or disables all twelve PEC fields: three rows, indexes 0 to 3.
    for (const char* row : kPecRows)
      for (int i = 0; i < 4; ++i) SetEnabled(PecField(row, i), Checked(name));
  }
}

void SetupDialog::ShowLoadedState() {
  // CheckBoxAutoCOM and CheckBoxLogFile are not in this list, so this runs no port-field
  // visibility change and asks no log question.
  for (const char* name :
       {"RadioGroupTypeMonture", "RadioGroupAlgorithmePointage", "RadioGroup_retournement",
        "RadioGroupEtatTelescope", "CheckBoxActivateBacklash", "CheckBoxActivatePEC"})
    Changed(name);
}

void SetupDialog::RedrawTubeAndFoot() {
  // A latitude of exactly 0 counts as southern.
  const bool north = Flatitude > 0;
  SetVisible("Image_Pied", north);
  SetVisible("Image_Pied_HemisphereSud", !north);
  const bool west = ItemIndex("RadioGroupEtatTelescope") == 1;
  SetVisible("Image_Zenith_Ouest", west);
  SetVisible("LabelTubeOuest", west);
  SetVisible("Image_Zenith_Est", !west);
  SetVisible("LabelTubeEst", !west);
}

void SetupDialog::HoldFlipAngle() {
  // The flip angle's range follows the two critical angles; setting its own value again clamps it,
  // for example bounds -10 and 20 turn 30 into 20.
  Control& flip = Find("SpinEdit_Angle_horaire_Retournement");
  flip.min = SpinValue("SpinEdit_Angle_horaire_critique_Est");
  flip.max = SpinValue("SpinEdit_Angle_horaire_critique_Ouest");
  SetSpinValue("SpinEdit_Angle_horaire_Retournement", flip.value);
}

void SetupDialog::Refuse(const std::string& message) {
  ui_.Inform(kRefusedFieldId, message);
}

// No range check is made here; the callers require 0..255.
std::optional<int64_t> SetupDialog::ChosenPort() const {
  const std::string text =
      Checked("CheckBoxAutoCOM") ? Text("ComboBoxNumCOM") : Text("NbreEditPortSerieForced");
  int64_t port = 0;
  if (!ParseInt64(text, port)) return std::nullopt;
  return port;
}

void SetupDialog::Click(std::string_view button) {
  // A disabled button does nothing, whether it comes from the view or from Choose.
  if (!Enabled(button)) return;
  try {
    if (button == "Button_Evaluer") {
      Evaluer();
    } else if (button == "Button_Actuel") {
      Actuel();
    } else if (button == "Button_Utiliser") {
      Utiliser();
    } else if (button == "ButtonApplyLatLong") {
      ApplyLatitude();
    } else if (button == "Button_Lire") {
      if (onLire) onLire();
    } else if (button == "Button_Ecrire") {
      if (onEcrire) onEcrire();
    } else if (button == "Button_Sauver" || button == "Button_Charger") {
      const bool save = button == "Button_Sauver";
      // With no chooser set, or when the chooser returns nothing, neither file is touched.
      const std::optional<std::string> path = chooseFile ? chooseFile(save) : std::nullopt;
      if (!path) return;
      if (save)
        SaveParameters(*path);
      else
        LoadParameters(*path);
    } else if (button == "Button1") {
      Ok();
    } else if (button == "Button2") {
      result_ = platform::ModalResult::Cancel;
    } else {
      Raise(Format("Contrôle inconnu : %s", button));
    }
  } catch (const DriverError& e) {
    // A button's failure is shown, as the toolkit shows an exception of a click.
    Refuse(e.what());
  }
}

void SetupDialog::Evaluer() {
  const auto outcome = config::Evaluate(Text("EditResolAlpha"), Text("EditResolDelta"));
  if (const auto* refusal = std::get_if<CalculatorRefusal>(&outcome)) {
    // A refusal drops the earlier results and disables Button_Utiliser, so stale values cannot be
    // transferred.
    results_.reset();
    SetEnabled("Button_Utiliser", false);
    Refuse(refusal->message);
    return;
  }
  const Evaluation& e = std::get<Evaluation>(outcome);
  SetEnabled("Button_Utiliser", true);
  results_ = e.results;
  ShowCalculatorLabels(e.labels);
}

void SetupDialog::Actuel() {
  // Also invalidates the results of "&Evaluer", so "&Utiliser" stays disabled until the next
  // evaluation.
  SetEnabled("Button_Utiliser", false);
  results_.reset();
  CurrentParameters f;
  f.resolAlpha = Text("Edit_Resol_AD");
  f.resolDelta = Text("Edit_Resol_DEC");
  f.guideAlpha = Text("Edit_V_Guidage_AD");
  f.corrPlusAlpha = Text("Edit_V_Corr_P_AD");
  f.slowAlpha = Text("Edit_V_Point_L_AD");
  f.fastAlpha = Text("Edit_V_Point_R_AD");
  f.guideDelta = Text("Edit_V_Guidage_DEC");
  f.corrPlusDelta = Text("Edit_V_Corr_P_DEC");
  f.slowDelta = Text("Edit_V_Point_L_DEC");
  f.fastDelta = Text("Edit_V_Point_R_DEC");
  const auto outcome = config::Current(f);
  if (const auto* refusal = std::get_if<CalculatorRefusal>(&outcome)) {
    Refuse(refusal->message);
    return;
  }
  ShowCalculatorLabels(std::get<CalculatorLabels>(outcome));
}

void SetupDialog::ShowCalculatorLabels(const CalculatorLabels& l) {
  SetText("LabelResolAlpha", l.resolAlpha);
  SetText("LabelVitSid", l.siderealAlpha);
  SetText("Label2VitCorrAlpha", l.corrAlpha);
  SetText("LabelVitPointLentAlpha", l.slowAlpha);
  SetText("LabelVitPointRapideAlpha", l.fastAlpha);
  SetText("LabelResolDelta", l.resolDelta);
  SetText("LabelVitGuidage", l.guideDelta);
  SetText("Label2VitCorrDelta", l.corrDelta);
  SetText("LabelVitPointLentDelta", l.slowDelta);
  SetText("LabelVitPointRapideDelta", l.fastDelta);
}

void SetupDialog::Utiliser() {
  // Only results "&Evaluer" computed are transferred.
  if (!results_) return;
  const CalculatorResults& r = *results_;
  SetText("Edit_Resol_AD", std::to_string(r.resolAlpha));
  SetText("Edit_Resol_DEC", std::to_string(r.resolDelta));
  // Only the Alpha guide rate is written with 3 decimals; every other rate uses 2.
  SetText("Edit_V_Guidage_AD", FixedText(r.guideAlpha, 3));
  SetText("Edit_V_Guidage_DEC", FixedText(r.guideDelta, 2));
  SetText("Edit_V_Corr_P_AD", FixedText(r.plusAlpha, 2));
  SetText("Edit_V_Corr_P_DEC", FixedText(r.plusDelta, 2));
  SetText("Edit_V_Corr_M_AD", FixedText(r.minusAlpha, 2));
  SetText("Edit_V_Corr_M_DEC", FixedText(r.minusDelta, 2));
  SetText("Edit_V_Point_L_AD", FixedText(r.slowAlpha, 2));
  SetText("Edit_V_Point_L_DEC", FixedText(r.slowDelta, 2));
  SetText("Edit_V_Point_R_AD", FixedText(r.fastAlpha, 2));
  SetText("Edit_V_Point_R_DEC", FixedText(r.fastDelta, 2));
}

void SetupDialog::ApplyLatitude() {
  struct Part {
    const char* field;
    const char* caption;
    double value = 0;
  };
  Part parts[] = {{"NbreEditLatDeg", "Latitude (degrés)"},
                  {"NbreEditLatMin", "Latitude (minutes)"},
                  {"NbreEditLatSec", "Latitude (secondes)"},
                  {"NbreEditLatSec100", "Latitude (centièmes)"}};
  // The first part that does not parse, or parses to a non-finite value, is refused, and the
  // latitude keeps its earlier value.
  for (Part& p : parts)
    if (!ParseDouble(Text(p.field), p.value) || !std::isfinite(p.value))
      return Refuse(FieldRefusalText(p.caption, kExpectNumber));
  // For example, 45° 30' 0" 0 gives ((0 / 100 + 0) / 60 + 30) / 60 + 45 = 45.5 degrees, which is
  // 45.5 / 180 * kPi ≈ 0.7941 radians.
  double latitude =
      ((((parts[3].value / 100 + parts[2].value) / 60 + parts[1].value) / 60 + parts[0].value) /
       180 * kPi);
  if (Checked("CheckBoxSouth")) latitude = -latitude;
  Flatitude = latitude;
  // The feet images depend on the latitude's sign, so they are redrawn after every change.
  RedrawTubeAndFoot();
}

void SetupDialog::Ok() {
  if (checkBeforeOk) {
    // A hook that returns text blocks OK and shows that text; the result stays unset.
    if (const std::optional<std::string> refusal = checkBeforeOk()) {
      Refuse(*refusal);
      return;
    }
  }
  result_ = platform::ModalResult::Ok;
}

void SetupDialog::SaveParameters(const std::string& path) {
  SavedParameters v;
  const std::optional<int64_t> port = ChosenPort();
  // Checked first, so an out-of-range port refuses the save before any other field is read.
  if (!port || *port < 0 || *port > 255)
    return Refuse(
        FieldRefusalText("Numéro du port Série RS232", "un nombre de 0 à 255 est attendu."));
  v.port = static_cast<int32_t>(*port);
  v.dirAD = Checked("CheckBox_DIR_AD");
  v.dirDEC = Checked("CheckBox_DIR_DEC");
  v.raqCan = ItemIndex("RadioGroup_Raquette") == 1;
  const std::optional<int32_t> ra = PositiveResolution(Text("Edit_Resol_AD"));
  if (!ra) return Refuse(FieldRefusalText("Résolution (Ascension Droite)", kExpectWhole));
  const std::optional<int32_t> rd = PositiveResolution(Text("Edit_Resol_DEC"));
  if (!rd) return Refuse(FieldRefusalText("Résolution (Déclinaison)", kExpectWhole));
  v.resolAD = *ra;
  v.resolDEC = *rd;
  v.reducAlpha = Text("EditResolAlpha");
  v.reducDelta = Text("EditResolDelta");
  for (size_t i = 0; i < kSpeedNames.size(); ++i)
    v.speeds[i] = Text("Edit_" + std::string(kSpeedNames[i]));
  // No selected item (-1) is saved as 0.
  v.accelAD = std::max(ItemIndex("ComboBox_Accel_AD"), 0);
  v.accelDEC = std::max(ItemIndex("ComboBox_Accel_DEC"), 0);
  IniFile file(path);
  SaveParameterFile(file, v);
}

void SetupDialog::LoadParameters(const std::string& path) {
  const SavedParameters v = LoadParameterFile(IniFile(path));
  // A port field the search disabled keeps the port it found.
  if (v.port) {
    // Both port fields receive the loaded port, so whichever one the AutoCOM box shows holds it.
    for (const char* field : {"ComboBoxNumCOM", "NbreEditPortSerieForced"})
      if (Enabled(field)) SetText(field, std::to_string(*v.port));
  }
  // These setters run Changed only for values that differ, so loaded values that match leave
  // visibility untouched.
  SetChecked("CheckBox_DIR_AD", v.dirAD);
  SetChecked("CheckBox_DIR_DEC", v.dirDEC);
  SetItemIndex("RadioGroup_Raquette", v.raqCan ? 1 : 0);
  SetText("Edit_Resol_AD", std::to_string(v.resolAD));
  SetText("Edit_Resol_DEC", std::to_string(v.resolDEC));
  SetText("EditResolAlpha", v.reducAlpha);
  SetText("EditResolDelta", v.reducDelta);
  for (size_t i = 0; i < kSpeedNames.size(); ++i)
    SetText("Edit_" + std::string(kSpeedNames[i]), v.speeds[i]);
  SetItemIndex("ComboBox_Accel_AD", v.accelAD);
  SetItemIndex("ComboBox_Accel_DEC", v.accelDEC);
}

// Unlike Get, gives null for an empty or unknown name instead of raising, so a view event for a
// control this model lacks is ignored.
const SetupDialog::Control* SetupDialog::Named(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const Control& c : controls_)
    if (c.spec->name == name) return &c;
  return nullptr;
}

platform::FormLook SetupDialog::Look() const {
  platform::FormLook look;
  look.id = kDialogId;
  look.caption = caption_;
  look.clientWidth = kClientWidth;
  look.clientHeight = kClientHeight;
  return look;
}

std::vector<platform::FormControl> SetupDialog::Controls() const {
  using platform::FormControlKind;
  std::vector<platform::FormControl> out;
  out.reserve(controls_.size());
  for (size_t i = 0; i < controls_.size(); ++i) {
    const Control& c = controls_[i];
    const ControlSpec& s = *c.spec;
    platform::FormControl f;
    // An unnamed control gets "Text" plus its position in controls_, for example "Text4" for the
    // fifth control.
    f.name = s.name.empty() ? "Text" + std::to_string(i) : std::string(s.name);
    f.parent = s.parent;
    f.x = s.box.x;
    f.y = s.box.y;
    f.width = s.box.width;
    f.height = s.box.height;
    f.caption = c.caption;
    f.hint = c.hint;
    f.text = c.number ? c.number->Text() : c.text;
    f.items = c.items;
    f.itemIndex = c.itemIndex;
    f.columns = s.columns;
    f.checked = c.checked;
    f.value = c.value;
    f.min = c.min;
    f.max = c.max;
    // A step of 0 or less is sent as 1.
    f.step = s.step > 0 ? s.step : 1;
    f.maxLength = s.maxLength;
    // An image control names its picture after the control itself.
    f.picture = s.kind == ControlKind::Image ? f.name : std::string();
    f.bold = s.bold;
    f.italic = s.italic;
    f.textColor = s.textColor;
    // Only number edits send a background colour, which turns to the refusal colour while their
    // text is refused.
    if (c.number) f.background = c.number->Color();
    f.visible = c.visible;
    f.enabled = c.enabled;
    f.defaultButton = s.defaultButton;
    f.cancelButton = s.cancelButton;
    switch (s.kind) {
      case ControlKind::Page:
        f.kind = FormControlKind::Page;
        break;
      case ControlKind::Group:
        f.kind = FormControlKind::Group;
        break;
      case ControlKind::Label:
        f.kind = FormControlKind::Label;
        break;
      case ControlKind::Edit:
        f.kind = FormControlKind::Edit;
        break;
      case ControlKind::NumberEdit:
        f.kind = FormControlKind::NumberEdit;
        break;
      case ControlKind::ComboBox:
        f.kind = FormControlKind::ComboBox;
        break;
      case ControlKind::CheckBox:
        f.kind = FormControlKind::CheckBox;
        break;
      case ControlKind::RadioGroup:
        f.kind = FormControlKind::RadioGroup;
        break;
      case ControlKind::SpinEdit:
        f.kind = FormControlKind::SpinEdit;
        break;
      case ControlKind::Image:
        f.kind = FormControlKind::Image;
        break;
      case ControlKind::Button:
        f.kind = FormControlKind::Button;
        break;
    }
    out.push_back(std::move(f));
  }
  return out;
}

void SetupDialog::PageSelected(const std::string& page) {
  const Control* c = Named(page);
  if (c != nullptr && c->spec->kind == ControlKind::Page) ShowPage(page);
}

void SetupDialog::TextTyped(const std::string& name, const std::string& text) {
  if (Named(name) != nullptr) TypeText(name, text);
}

void SetupDialog::FocusLeft(const std::string& name) {
  if (const Control* c = Named(name); c != nullptr && c->number) c->number->Exit();
}

void SetupDialog::CheckSet(const std::string& name, bool checked) {
  if (Named(name) != nullptr) SetChecked(name, checked);
}

void SetupDialog::ItemSelected(const std::string& name, int index) {
  const Control* c = Named(name);
  if (c == nullptr) return;
  SetItemIndex(name, index);
  // An editable combo (maxLength above 0) also takes the chosen item as its text, so choosing item
  // 1 of {"3", "4"} sets the text to "4".
  if (c->spec->kind == ControlKind::ComboBox && c->spec->maxLength > 0 && index >= 0 &&
      index < static_cast<int>(c->items.size()))
    SetText(name, c->items[static_cast<size_t>(index)]);
}

void SetupDialog::SpinSet(const std::string& name, int value) {
  if (Named(name) != nullptr) SetSpinValue(name, value);
}

void SetupDialog::ButtonClicked(const std::string& name) {
  if (Named(name) != nullptr) Click(name);
}

std::string SetupDialog::Prompt() const {
  // Shows the same port field that ChosenPort reads.
  return Format(
      "Firmware AD %s, DEC %s ; port COM %s", Text("LabelFirmwareAD"), Text("LabelFirmwareDEC"),
      Checked("CheckBoxAutoCOM") ? Text("ComboBoxNumCOM") : Text("NbreEditPortSerieForced"));
}

std::vector<platform::DialogChoice> SetupDialog::Choices() const {
  // Each choice is available only while its button is enabled.
  return {{"ok", "&OK", Enabled("Button1")}, {"cancel", "&Annuler", Enabled("Button2")}};
}

void SetupDialog::Choose(int index) {
  // Every index other than 0, not just 1, acts as Cancel.
  Click(index == 0 ? "Button1" : "Button2");
}

}  // namespace zelt::config
