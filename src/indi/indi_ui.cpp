/*
 * Turns the core's message boxes and dialogs into driver messages for a host without windows. Each
 * text goes to `say` with an error flag, and each dialog is answered without a user. A flip dialog
 * takes its give-up choice. The tube-side dialog is preset from the tube-side switch. Any other
 * dialog takes its default choice, or is idled until it closes by itself.
 */
#include "indi/indi_ui.h"

#include "platform/main_thread.h"
#include "pointing/flip_dialog.h"
#include "setup/mount_state_dialog.h"

namespace zelt::indi {
namespace {

// Step of the idle loop for dialogs without a default: each pass idles the dialog this long, then
// pumps the main thread's messages.
constexpr uint32_t kIdleMs = 50;

class MessageWaitBox final : public platform::WaitBoxWindow {
 public:
  // Keeps a reference to the IndiUi's say function, so the IndiUi must outlive every box it
  // returns; the first look is told at once.
  MessageWaitBox(const IndiUi::Say& say, const platform::WaitBoxLook& look) : say_(say) {
    Update(look);
  }
  void Update(const platform::WaitBoxLook& look) override {
    const std::string text = look.status.empty() ? look.message : look.message + " " + look.status;
    // Only a changed text is told, so repeated updates with the same message and status send
    // nothing.
    if (text != shown_) say_(shown_ = text, false);
  }

 private:
  const IndiUi::Say& say_;
  std::string shown_;
};

}  // namespace

IndiUi::IndiUi(platform::MainThread& mainThread, Say say)
    : mainThread_(mainThread), say_(std::move(say)) {}

platform::ModalResult IndiUi::Ask(const platform::MessageQuestion& question) {
  say_(question.text,
       question.kind == platform::BoxKind::Error || question.kind == platform::BoxKind::Warning);
  return question.defaultResult;
}

platform::ModalResult IndiUi::RunModal(platform::ModalDialog& dialog) {
  if (auto* flip = dynamic_cast<pointing::FlipDialog*>(&dialog)) {
    const pointing::FlipQuestion& question = flip->Model().Question();
    // Takes the left choice when its answer is GiveUp, else the right one.
    const int index = question.left.answer == pointing::FlipAnswer::GiveUp ? 0 : 1;
    say_(flip->Prompt() + " -> " + flip->Choices()[index].caption, false);
    flip->Choose(index);
    return flip->Result();
  }
  if (auto* tube = dynamic_cast<config::MountStateDialog*>(&dialog)) {
    const TubeSide side = tubeSide_.load();
    if (side != TubeSide::Keep) {
      // Presets the dialog's item, then falls through to the default handling below, which
      // confirms it; Keep leaves the item the dialog chose.
      tube->SetItemIndex(side == TubeSide::West ? config::MountStateDialog::kNotFlipped
                                                : config::MountStateDialog::kFlipped);
    }
  }
  say_(dialog.Caption() + ": " + dialog.Prompt(), false);
  const int fallback = dialog.DefaultChoice();
  if (fallback < 0) {
    // The dialog closes by itself within a bounded time (the port search).
    while (dialog.Result() == platform::ModalResult::None) {
      dialog.Idle(kIdleMs);
      mainThread_.PumpMessages();
    }
    return dialog.Result();
  }
  // Choosing may not close the dialog until it idles; if there is still no result, closing the box
  // is tried, and a dialog that stays open is answered Cancel.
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
