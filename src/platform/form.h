// A window described as a table of controls: what a view needs to draw a real window (the
// Windows build) from a model that lives in a higher layer. The model owns every rule; the view
// creates one child window per control, forwards the user's acts to the model, then reads the
// table again and redraws what changed. The Linux build has no windows: its Ui answers modal
// forms like any ModalDialog and shows non-modal forms as text.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace zelt::platform {

enum class FormControlKind {
  Page,        // a page of the form's page control; parent empty
  Group,       // a group box: a frame with a caption
  Panel,       // a plain frame without caption (a sunken panel holding a text when `caption`)
  Label,       // a static text
  Edit,        // a one-line edit
  NumberEdit,  // a one-line edit whose model checks every change (text and background colour)
  ComboBox,    // a drop-down list; `text` is shown in its edit when it has one (maxLength > 0)
  CheckBox,
  RadioGroup,  // a group box of radio buttons, `items` in `columns` columns
  SpinEdit,    // a whole-number edit with an up-down control: value within [min, max], `step`
  Image,       // a picture named by `picture`, drawn by the view
  Button,
};

// 0xRRGGBB, or the system's colour.
inline constexpr uint32_t kSystemColor = 0xFFFFFFFFu;

struct FormControl {
  std::string name;  // unique within the form; the events name the control by it
  FormControlKind kind = FormControlKind::Label;
  std::string parent;  // the Page or Group holding it; empty: the form's client area
  // Pixels, in the parent's client area (a page: the page control's display area).
  int x = 0, y = 0, width = 0, height = 0;
  std::string caption;  // labels, check boxes, buttons, groups, pages, radio groups' titles
  std::string hint;     // the tool tip; empty: none
  std::string text;     // edits, number edits, the combo box's edit
  std::vector<std::string> items;             // combo boxes, radio groups
  int itemIndex = -1;                         // the selected item; -1: none
  int columns = 1;                            // radio groups
  bool checked = false;                       // check boxes
  int value = 0, min = 0, max = 0, step = 1;  // spin edits
  int maxLength = 0;                          // edits: at most that many characters; 0: any
  std::string picture;                        // images
  bool bold = false, italic = false;
  int fontHeight = 0;  // pixels; 0: the dialog font
  uint32_t textColor = kSystemColor;
  uint32_t background = kSystemColor;  // number edits show their refusal colour here
  bool visible = true;
  bool enabled = true;
  bool defaultButton = false;  // Enter presses it
  bool cancelButton = false;   // Escape presses it
};

// Appends a control of `kind` named `name` at (x, y) with that size; returns it for the rest of
// its fields.
inline FormControl& AddControl(std::vector<FormControl>& controls, FormControlKind kind,
                               const char* name, int x, int y, int width, int height) {
  FormControl& c = controls.emplace_back();
  c.kind = kind;
  c.name = name;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

// The window itself. Sizes in pixels; the font is the system's dialog font.
struct FormLook {
  std::string id;       // names the window for scripts, logs and tests ("setup", "console")
  std::string caption;  // the title bar
  int clientWidth = 0;
  int clientHeight = 0;
  bool toolWindow = false;  // a small title bar, not in the task bar
  bool topmost = false;     // stays above other windows
  bool centred = true;      // centred on the screen when shown
  bool buttonTabs = false;  // the pages' tabs drawn as buttons
};

// The model side of a form. The view calls the events with the control's name; after each
// event (and after each Idle of a modal form, and each Refresh of a non-modal one) it reads
// Look, Controls and ActivePage again.
class FormModel {
 public:
  virtual ~FormModel() = default;
  virtual FormLook Look() const = 0;
  virtual std::vector<FormControl> Controls() const = 0;
  // The Page shown; empty when the form has no pages.
  virtual std::string ActivePage() const { return {}; }

  virtual void PageSelected(const std::string& page) { (void)page; }
  // The user changed the text of an edit, number edit or combo box's edit.
  virtual void TextTyped(const std::string& name, const std::string& text) {
    (void)name, (void)text;
  }
  // An edit or number edit lost the input focus.
  virtual void FocusLeft(const std::string& name) { (void)name; }
  virtual void CheckSet(const std::string& name, bool checked) { (void)name, (void)checked; }
  // A combo box's or radio group's item chosen.
  virtual void ItemSelected(const std::string& name, int index) { (void)name, (void)index; }
  virtual void SpinSet(const std::string& name, int value) { (void)name, (void)value; }
  virtual void ButtonClicked(const std::string& name) { (void)name; }
  // A non-modal form's close box: the window hides (a modal one calls ModalDialog::CloseBox).
  virtual void WindowClosed() {}
  // Another program asked the window to bring itself up to date (on Windows the message
  // kFormUpdateMessage sent to the form's window).
  virtual void UpdateAsked() {}
};

// WM_USER + 100: the window message that runs a form's UpdateAsked.
inline constexpr unsigned kFormUpdateMessage = 0x0400 + 100;

// A modal form: shown by Ui::RunModal, which draws its controls where windows exist; the
// ModalDialog side (choices, result, close box, idle) is what a system without windows uses.
class FormDialog : public ModalDialog, public FormModel {};

// A non-modal form on the screen; Refresh redraws it from its model; destroying it closes it.
class FormWindow {
 public:
  virtual ~FormWindow() = default;
  virtual void Refresh() = 0;
  virtual bool Shown() const = 0;  // false once the user closed it
};

// A file dialog's question. `filter` as "INI|*.INI" (description|pattern pairs).
struct FileQuestion {
  std::string id;  // "parameter_save_file", "pec_file"
  bool save = false;
  std::string filter = "INI|*.INI";
  std::string defaultExtension = "ini";
};

}  // namespace zelt::platform
