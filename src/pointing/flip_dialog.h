// The flip questions shown through the user-interface seam: a ModalDialog over a
// FlipQuestionModel. Ids "flip_red" and "flip_green"; answers by the buttons' names
// ("renoncer", "perseverer" / "confirmer", "annuler"). The safe button is the default answer,
// and the close box gives it too, so that nobody there and a closed window both leave the tube
// where it is. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"
#include "pointing/flip_questions.h"

namespace zelt::pointing {

class FlipDialog final : public platform::ModalDialog {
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

 private:
  FlipQuestionModel model_;
};

// Shows the question of that colour and returns its answer.
FlipAnswer AskFlip(platform::Ui& ui, FlipColour colour);

}  // namespace zelt::pointing
