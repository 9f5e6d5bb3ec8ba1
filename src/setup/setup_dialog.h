// SetupDialog, the driver's configuration dialog, as a model: eight pages of controls held
// as one declarative table (setup/setup_dialog_layout.cpp), the rules between the fields, the
// speed calculator, the latitude that chooses the hemisphere pictures and the parameter save
// file. It stores nothing in the settings store itself: the configuration entry fills it, shows
// it and stores what it holds on OK.
//
// A view walks Controls() in table order (each control names its parent page or group) and
// shows, for each, its caption, hint, items, text, state, visibility and enabled state; it
// forwards the user's acts to TypeText, SetChecked, SetItemIndex, SetSpinValue and Click. Acts
// made from code run the same rules as the user's (a radio group, a check box or a spin box
// changed by the loading redraws what depends on it).
//
// The controller's memory buttons ("&Lire", "&Ecrire") and the file dialogs of "&Sauver" and
// "&Charger" are reached through the hooks below, set by whoever shows the dialog.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/speed_calculator.h"
#include "platform/form.h"
#include "platform/ui.h"
#include "setup/numeric_edit.h"

namespace zelt::config {

enum class ControlKind {
  Page,        // a page of the page control; parent empty
  Group,       // a group box (caption) or a plain panel
  Label,       // a text
  Edit,        // a plain one-line edit (speeds, resolutions, teeth)
  NumberEdit,  // NbreEdit of kind 0
  ComboBox,    // a drop-down list; items separated by '|' in the layout
  CheckBox,
  RadioGroup,  // items separated by '|'
  SpinEdit,    // whole numbers within [min, max], step `step`
  Image,       // a picture
  Button,
};

// Pixels in the parent's client area: a page's children in the page control's display area, a
// group's in the group box (its caption takes the top 14 pixels), the pages and the bottom strip
// in the dialog's client area.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

// The page control holding the eight pages, in the client area, and the display area it leaves
// its pages (below two rows of tabs, inside the frame): the eight captions do not fit in one.
inline constexpr Box kPageControlBox = {4, 4, 548, 388};
inline constexpr int kPageClientWidth = 540;
inline constexpr int kPageClientHeight = 340;

// Text colours, 0xRRGGBB.
inline constexpr uint32_t kRedText = 0xFF0000;
inline constexpr uint32_t kGreenText = 0x008000;

// One line of the layout. The modifiers return a changed copy, so a line reads
// `Text(parent, box, caption).Bold().Colour(kRedText)`.
struct ControlSpec {
  std::string_view name;  // unique when not empty; texts without a role have no name
  ControlKind kind;
  std::string_view parent;  // the page or group holding it; empty: the bottom strip
  Box box;
  std::string_view caption;
  std::string_view hint = {};
  std::string_view items = {};  // '|'-separated
  int initial = 0;              // selected item (-1 none), checked (1), spin value
  bool visible = true;
  bool enabled = true;
  int min = 0, max = 0, step = 0;  // spin edits
  std::string_view text = {};      // initial text of an edit
  bool bold = false, italic = false;
  uint32_t textColor = platform::kSystemColor;
  int columns = 1;    // radio groups
  int maxLength = 0;  // edits; a combo box with a maximum has an edit of its own
  bool defaultButton = false, cancelButton = false;

  constexpr ControlSpec Bold() const {
    ControlSpec c = *this;
    c.bold = true;
    return c;
  }
  constexpr ControlSpec Italic() const {
    ControlSpec c = *this;
    c.italic = true;
    return c;
  }
  constexpr ControlSpec Colour(uint32_t rgb) const {
    ControlSpec c = *this;
    c.textColor = rgb;
    return c;
  }
  constexpr ControlSpec Columns(int count) const {
    ControlSpec c = *this;
    c.columns = count;
    return c;
  }
  constexpr ControlSpec MaxLength(int characters) const {
    ControlSpec c = *this;
    c.maxLength = characters;
    return c;
  }
  constexpr ControlSpec Default() const {
    ControlSpec c = *this;
    c.defaultButton = true;
    return c;
  }
  constexpr ControlSpec Cancel() const {
    ControlSpec c = *this;
    c.cancelButton = true;
    return c;
  }
};

// The layout, in the order a view creates the controls: the pages in their order, each with
// its contents, then the bottom strip.
std::span<const ControlSpec> SetupDialogLayout();

// The controls of the "Paramètres" page for one axis, by suffix "_AD" or "_DEC".
// "Valeur incorrecte dans le champ « <field> » : <expected>", the refusal of a field that holds
// no usable value.
std::string FieldRefusalText(std::string_view field, std::string_view expected);
inline constexpr const char* kExpectWhole = "un nombre entier positif est attendu.";
inline constexpr const char* kExpectNumber = "un nombre est attendu.";

struct AxisControlNames {
  std::string guide, corrPlus, corrMinus, slow, fast, accel, resol, dir, firmware;
};
AxisControlNames AxisControls(std::string_view suffix);

class SetupDialog final : public platform::FormDialog {
 public:
  static constexpr const char* kDialogId = "setup";
  static constexpr const char* kLogQuestionId = "log_file";
  static constexpr const char* kLogQuestionText =
      "Attention, ceci va générer un fichier texte de debugging et peut ralentir le système ! "
      "Continuer ?";
  static constexpr const char* kRefusedFieldId = "setup_field_refused";
  // Client area in pixels.
  static constexpr int kClientWidth = 556;
  static constexpr int kClientHeight = 461;

  struct Control {
    const ControlSpec* spec = nullptr;
    std::string caption;  // labels' texts change (firmware, results)
    std::string hint;
    std::string text;                // plain edits, the port drop-down's edit
    std::vector<std::string> items;  // combo boxes, radio groups
    int itemIndex = -1;
    bool checked = false;
    int value = 0, min = 0, max = 0;  // spin edits
    bool visible = true;
    bool enabled = true;
    std::unique_ptr<NbreEdit> number;  // number edits
  };

  // Create(owner, latitude): `latitude` radians (Flatitude); `documentsFolder` for the log
  // check box's hint. `creating` is set.
  SetupDialog(platform::Ui& ui, double latitude, const std::string& documentsFolder);

  // The whole state, in layout order.
  const std::vector<Control>& State() const { return controls_; }
  // The control of that name; raises DriverError for a name the layout does not hold.
  const Control& Get(std::string_view name) const;

  double Flatitude = 0;  // radians
  bool creating = true;

  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // The page shown; turned to "Paramètres" each time the dialog is shown.
  std::string ActivePage() const override { return activePage_; }
  void ShowPage(std::string_view page) { activePage_ = page; }

  // The text of an edit, number edit, drop-down or label.
  std::string Text(std::string_view name) const;
  // Sets it from code (a number edit remembers it as its Texte).
  void SetText(std::string_view name, const std::string& text);
  // The user typed: a number edit runs its change check, other edits take the text.
  void TypeText(std::string_view name, const std::string& text);
  bool Checked(std::string_view name) const { return Get(name).checked; }
  void SetChecked(std::string_view name, bool checked);
  int ItemIndex(std::string_view name) const { return Get(name).itemIndex; }
  void SetItemIndex(std::string_view name, int index);
  // A spin edit holds the value within its minimum and maximum.
  int SpinValue(std::string_view name) const { return Get(name).value; }
  void SetSpinValue(std::string_view name, int value);
  bool Visible(std::string_view name) const { return Get(name).visible; }
  bool Enabled(std::string_view name) const { return Get(name).enabled; }
  void SetVisible(std::string_view name, bool visible) { Find(name).visible = visible; }
  void SetEnabled(std::string_view name, bool enabled) { Find(name).enabled = enabled; }
  void AddItem(std::string_view name, std::string item) { Find(name).items.push_back(item); }

  // After loading: the pictures, groups and fields that follow a choice are drawn for the
  // loaded choices, also where loading selected what was selected already.
  void ShowLoadedState();

  // A button pressed (by name: "Button_Evaluer", "ButtonApplyLatLong", "Button1", ...).
  void Click(std::string_view button);

  // ChosenPort: the drop-down's text when CheckBoxAutoCOM is checked, else the forced
  // port's; nothing when that text is not a whole number.
  std::optional<int64_t> ChosenPort() const;

  // The calculator's results, when "&Evaluer" computed them.
  const std::optional<CalculatorResults>& Results() const { return results_; }

  // Hooks. "&Lire" and "&Ecrire" (the controller's memory); the file dialogs of "&Sauver"
  // (save = true) and "&Charger": the chosen path, or nothing when cancelled (no hook: nothing
  // happens); OK: a message naming the first field that cannot be stored, or nothing.
  std::function<void()> onLire;
  std::function<void()> onEcrire;
  std::function<std::optional<std::string>(bool save)> chooseFile;
  std::function<std::optional<std::string>()> checkBeforeOk;

  // "&Sauver" and "&Charger" on a chosen file (config/parameter_save_file.h). Sauver raises
  // what the file raises.
  void SaveParameters(const std::string& path);
  void LoadParameters(const std::string& path);

  // platform::ModalDialog: choices "ok" ("&OK", the default) and "cancel" ("&Annuler").
  std::string DialogId() const override { return kDialogId; }
  std::string Caption() const override { return caption_; }
  std::string Prompt() const override;
  std::vector<platform::DialogChoice> Choices() const override;
  int DefaultChoice() const override { return 0; }
  void Choose(int index) override;
  void CloseBox() override { result_ = platform::ModalResult::Cancel; }
  platform::ModalResult Result() const override { return result_; }

  // platform::FormModel: the layout with the controls' state; texts without a name are named
  // "Text" and their place in the layout. Events naming no control of the layout are ignored.
  platform::FormLook Look() const override;
  std::vector<platform::FormControl> Controls() const override;
  void PageSelected(const std::string& page) override;
  void TextTyped(const std::string& name, const std::string& text) override;
  void FocusLeft(const std::string& name) override;  // a number edit's exit check
  void CheckSet(const std::string& name, bool checked) override;
  // A drop-down with an edit of its own also shows the chosen item in it.
  void ItemSelected(const std::string& name, int index) override;
  void SpinSet(const std::string& name, int value) override;
  void ButtonClicked(const std::string& name) override;

 private:
  const Control* Named(std::string_view name) const;
  Control& Find(std::string_view name);
  void Changed(const std::string& name);
  void Refuse(const std::string& message);
  void RedrawTubeAndFoot();
  void HoldFlipAngle();
  void Evaluer();
  void Actuel();
  // The calculator's result labels, from "&Evaluer" or "&Actuel".
  void ShowCalculatorLabels(const CalculatorLabels& labels);
  void Utiliser();
  void ApplyLatitude();
  void Ok();

  platform::Ui& ui_;
  std::vector<Control> controls_;
  std::string caption_;
  std::string activePage_;
  std::optional<CalculatorResults> results_;
  platform::ModalResult result_ = platform::ModalResult::None;
};

}  // namespace zelt::config
