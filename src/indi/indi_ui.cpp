#include "indi/indi_ui.h"

#include "platform/main_thread.h"
#include "pointing/flip_dialog.h"

namespace zelt::indi {
namespace {

constexpr uint32_t kIdleMs = 50;

class MessageWaitBox final : public platform::WaitBoxWindow {
 public:
  MessageWaitBox(const IndiUi::Say& say, const platform::WaitBoxLook& look) : say_(say) {
    Update(look);
  }
  void Update(const platform::WaitBoxLook& look) override {
    const std::string text = look.status.empty() ? look.message : look.message + " " + look.status;
    if (text != shown_) say_(shown_ = text);
  }

 private:
  const IndiUi::Say& say_;
  std::string shown_;
};

}  // namespace

IndiUi::IndiUi(platform::MainThread& mainThread, Say say)
    : mainThread_(mainThread), say_(std::move(say)) {}

void IndiUi::SetFlipPolicy(const FlipPolicy& policy) {
  allowFlip_.store(policy.allow);
  forceRedFlip_.store(policy.forceRed);
}

FlipPolicy IndiUi::Policy() const {
  return {allowFlip_.load(), forceRedFlip_.load()};
}

platform::ModalResult IndiUi::Ask(const platform::MessageQuestion& question) {
  say_(question.text);
  return question.defaultResult;
}

platform::ModalResult IndiUi::RunModal(platform::ModalDialog& dialog) {
  if (auto* flip = dynamic_cast<pointing::FlipDialog*>(&dialog)) {
    const pointing::FlipQuestion& question = flip->Model().Question();
    const pointing::FlipAnswer answer = AnswerFlip(question.colour, Policy());
    const int index = FlipChoiceIndex(question, answer);
    say_(flip->Prompt() + " -> " + flip->Choices()[index].caption);
    flip->Choose(index);
    return flip->Result();
  }
  say_(dialog.Caption() + ": " + dialog.Prompt());
  const int fallback = dialog.DefaultChoice();
  if (fallback < 0) {
    // The dialog closes by itself within a bounded time (the port search).
    while (dialog.Result() == platform::ModalResult::None) {
      dialog.Idle(kIdleMs);
      mainThread_.PumpMessages();
    }
    return dialog.Result();
  }
  dialog.Choose(fallback);
  dialog.Idle(0);
  if (dialog.Result() == platform::ModalResult::None) {
    dialog.CloseBox();
    dialog.Idle(0);
  }
  if (dialog.Result() == platform::ModalResult::None) return platform::ModalResult::Cancel;
  return dialog.Result();
}

std::unique_ptr<platform::WaitBoxWindow> IndiUi::ShowWaitBox(const platform::WaitBoxLook& look) {
  return std::make_unique<MessageWaitBox>(say_, look);
}

}  // namespace zelt::indi
