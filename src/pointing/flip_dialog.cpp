#include "pointing/flip_dialog.h"

namespace zelt::pointing {
namespace {

// The answer word of a button: its caption in lower case without accents.
std::string ChoiceName(const std::string& caption) {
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
  return q.headline + " " + q.lines[0] + " " + q.lines[1] + " " + q.lines[2] + " " + q.emphasis;
}

std::vector<platform::DialogChoice> FlipDialog::Choices() const {
  const FlipQuestion& q = model_.Question();
  return {{ChoiceName(q.left.caption), q.left.caption, true},
          {ChoiceName(q.right.caption), q.right.caption, true}};
}

int FlipDialog::DefaultChoice() const {
  return model_.Question().safeButton == FlipButton::Left ? 0 : 1;
}

void FlipDialog::Choose(int index) {
  model_.Press(index == 0 ? FlipButton::Left : FlipButton::Right);
}

platform::ModalResult FlipDialog::Result() const {
  if (!model_.Answer()) return platform::ModalResult::None;
  return *model_.Answer() == FlipAnswer::GoAhead ? platform::ModalResult::Ok
                                                 : platform::ModalResult::Cancel;
}

FlipAnswer AskFlip(platform::Ui& ui, FlipColour colour) {
  FlipDialog dialog(colour);
  ui.RunModal(dialog);
  // A view that returned without an answer leaves the safe one.
  dialog.CloseBox();
  return *dialog.Model().Answer();
}

}  // namespace zelt::pointing
