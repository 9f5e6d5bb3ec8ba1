/*
 * Presents a FlipQuestionModel through both faces of FormDialog. One is a list of choices (Prompt,
 * Choices, Choose, DefaultChoice); the other is a window layout (Look, Controls, ButtonClicked).
 * Every path ends in model_.Press, or in model_.Close for the close box, which only records the
 * answer. Result and AskFlip read that answer back. AskFlip calls CloseBox after RunModal, so the
 * answer always exists when it is read.
 */
#include "pointing/flip_dialog.h"

namespace zelt::pointing {
namespace {

// The answer word of a button: its caption in lower case without accents.
std::string ChoiceName(const std::string& caption) {
  // The loop lowers ASCII letters only, so the accented caption is mapped explicitly. "Renoncer"
  // becomes "renoncer" and "Annuler" becomes "annuler".
  if (caption == "Persévérer") return "perseverer";
  std::string name = caption;
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

std::string FlipDialog::DialogId() const {
  return model_.Question().colour == FlipColour::Red ? "flip_red" : "flip_green";
}

std::string FlipDialog::Prompt() const {
  const FlipQuestion& q = model_.Question();
  // Headline, three plain lines and emphasis, joined with single spaces.
  return q.headline + " " + q.lines[0] + " " + q.lines[1] + " " + q.lines[2] + " " + q.emphasis;
}

std::vector<platform::DialogChoice> FlipDialog::Choices() const {
  const FlipQuestion& q = model_.Question();
  return {{ChoiceName(q.left.caption), q.left.caption, true},
          {ChoiceName(q.right.caption), q.right.caption, true}};
}

int FlipDialog::DefaultChoice() const {
  // Red's safe button is Left, giving 0; green's is Right, giving 1.
  return model_.Question().safeButton == FlipButton::Left ? 0 : 1;
}

void FlipDialog::Choose(int index) {
  // Any index other than 0 presses the right button.
  model_.Press(index == 0 ? FlipButton::Left : FlipButton::Right);
}

platform::ModalResult FlipDialog::Result() const {
  // No answer yet gives None.
  if (!model_.Answer()) return platform::ModalResult::None;
  // Continuing maps to Ok, and giving up maps to Cancel.
  return *model_.Answer() == FlipAnswer::GoAhead ? platform::ModalResult::Ok
                                                 : platform::ModalResult::Cancel;
}

platform::FormLook FlipDialog::Look() const {
  platform::FormLook look;
  look.id = DialogId();
  look.caption = Caption();
  look.clientWidth = FlipQuestion::kClientWidth;
  look.clientHeight = FlipQuestion::kClientHeight;
  return look;
}

std::vector<platform::FormControl> FlipDialog::Controls() const {
  using platform::FormControl;
  using platform::FormControlKind;
  const FlipQuestion& q = model_.Question();
  const bool red = q.colour == FlipColour::Red;
  // 0xRRGGBB for SolidBrush and ColorRef: pure red, or 0x008000 green.
  const uint32_t colour = red ? 0xFF0000 : 0x008000;
  std::vector<FormControl> out;
  const auto add = [&out](FormControlKind kind, const char* name, int x, int y, int width,
                          int height, const std::string& caption) -> FormControl& {
    FormControl& c = platform::AddControl(out, kind, name, x, y, width, height);
    c.caption = caption;
    return c;
  };
  // Client-pixel layout inside the 267 x 163 form. The picture name follows the colour.
  add(FormControlKind::Image, "Image_Feu", 8, 10, 40, 104, "").picture =
      red ? "Image_FeuRouge" : "Image_FeuVert";
  FormControl& headline = add(FormControlKind::Label, "LabelTitre", 56, 6, 203, 28, q.headline);
  headline.bold = true;
  headline.fontHeight = FlipQuestion::kHeadlinePixels;
  headline.textColor = colour;
  add(FormControlKind::Label, "Label2", 56, 40, 203, 13, q.lines[0]);
  add(FormControlKind::Label, "Label3", 56, 54, 203, 13, q.lines[1]);
  add(FormControlKind::Label, "Label4", 56, 68, 203, 13, q.lines[2]);
  FormControl& emphasis = add(FormControlKind::Label, "Label5", 56, 88, 203, 13, q.emphasis);
  emphasis.bold = true;
  emphasis.textColor = colour;
  FormControl& left = add(FormControlKind::Button, "ButtonLeft", 40, 126, 85, 25, q.left.caption);
  left.hint = q.left.hint;
  left.defaultButton = true;
  add(FormControlKind::Button, "ButtonRight", 142, 126, 85, 25, q.right.caption).hint =
      q.right.hint;
  return out;
}

void FlipDialog::ButtonClicked(const std::string& name) {
  // Any other name is ignored and leaves the answer unchanged.
  if (name == "ButtonLeft") model_.Press(FlipButton::Left);
  if (name == "ButtonRight") model_.Press(FlipButton::Right);
}

FlipAnswer AskFlip(platform::Ui& ui, FlipColour colour) {
  FlipDialog dialog(colour);
  ui.RunModal(dialog);
  // A view that returned without an answer leaves the safe one.
  dialog.CloseBox();
  return *dialog.Model().Answer();
}

}  // namespace zelt::pointing
