// The flip questions shown through the user-interface seam: a FormDialog over a
// FlipQuestionModel (the window's controls, or a modal question where there are no windows). Ids
// "flip_red" and "flip_green"; answers by the buttons' names
// ("renoncer", "perseverer" / "confirmer", "annuler"). The safe button is the default answer,
// and the close box gives it too, so that nobody there and a closed window both leave the tube
// where it is. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui.h"
#include "pointing/flip_questions.h"

namespace zelt::pointing {

class FlipDialog final : public platform::FormDialog {
 public:
  explicit FlipDialog(FlipColour colour) : model_(colour) {}

  const FlipQuestionModel& Model() const { return model_; }

  std::string DialogId() const override;
  std::string Caption() const override { return model_.Question().caption; }
  std::string Prompt() const override;
  std::vector<platform::DialogChoice> Choices() const override;  // left, right
  int DefaultChoice() const override;
  void Choose(int index) override;
  void CloseBox() override { model_.Close(); }
  platform::ModalResult Result() const override;

  // platform::FormModel: "Retournement demandé", 267 x 163, the traffic light at the left
  // (Image_FeuRouge or Image_FeuVert), the headline 24 pixels high in bold, line 5 in bold, both
  // in the question's colour, and the two buttons (ButtonLeft, the default, and ButtonRight)
  // with their hints.
  platform::FormLook Look() const override;
  std::vector<platform::FormControl> Controls() const override;
  void ButtonClicked(const std::string& name) override;

 private:
  FlipQuestionModel model_;
};

// Shows the question of that colour and returns its answer.
FlipAnswer AskFlip(platform::Ui& ui, FlipColour colour);

}  // namespace zelt::pointing
