// A Ui for unit tests: records every box, dialog and wait box, and answers from answers the
// test queues by question id (the first unused one for the id, or for "*"), else with each
// question's default. A dialog that closes by itself is driven by its Idle until it closes;
// `whileModal` runs after each Idle so a test can press a button at the moment it wants (when
// it is set, a dialog without a queued answer does not take its default: the test closes it).
// A dialog still open after kGenerousWait fails the test and is closed by its close box.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui.h"

namespace zelt::test {

class ScriptedUi : public platform::Ui {
 public:
  struct Asked {
    platform::MessageQuestion question;
    platform::ModalResult answer = platform::ModalResult::None;
  };
  struct Ran {
    std::string id;
    std::vector<std::string> prompts;  // every prompt the dialog showed, in order, no repeats
    platform::ModalResult result = platform::ModalResult::None;
  };
  struct TextWindow {
    std::string id, caption;
    std::vector<std::string> texts;  // the text shown, then each update
    bool closed = false;
  };
  // A non-modal form: its text (platform/form_text.h) when shown and at each Refresh. A test
  // closes it as the user would by clearing `shown` and calling the model's WindowClosed.
  struct Form {
    std::string id, caption;
    platform::FormModel* model = nullptr;
    std::vector<std::string> texts;
    bool shown = true;
    bool closed = false;  // the window was destroyed
  };
  struct WaitBox {
    std::vector<platform::WaitBoxLook> looks;  // the look shown, then each update
    bool closed = false;
  };

  // Queues an answer: "ok", "cancel", "yes", "no" for boxes, a choice name for dialogs.
  void Answer(std::string id, std::string answer);
  // Queues a file dialog's answer for the question `id`: a path, or nothing (cancelled). A file
  // question without a queued answer is cancelled.
  void AnswerFile(std::string id, std::optional<std::string> path);

  std::function<void(platform::ModalDialog&)> whileModal;
  // Runs while a box is shown, before it is answered.
  std::function<void(const platform::MessageQuestion&)> onAsk;

  std::vector<Asked> asked;
  std::vector<std::string> messages;  // the text of every box, in order
  std::vector<Ran> dialogs;
  std::vector<std::shared_ptr<WaitBox>> waitBoxes;
  std::vector<std::shared_ptr<TextWindow>> textWindows;
  std::vector<std::shared_ptr<Form>> forms;
  std::vector<platform::FileQuestion> fileQuestions;

  platform::ModalResult Ask(const platform::MessageQuestion& question) override;
  platform::ModalResult RunModal(platform::ModalDialog& dialog) override;
  std::unique_ptr<platform::WaitBoxWindow> ShowWaitBox(const platform::WaitBoxLook& look) override;
  std::unique_ptr<platform::TextWindow> ShowTextWindow(const std::string& id,
                                                       const std::string& caption,
                                                       const std::string& text) override;
  std::unique_ptr<platform::FormWindow> ShowForm(platform::FormModel& model) override;
  std::optional<std::string> ChooseFile(const platform::FileQuestion& question) override;

 private:
  struct Queued {
    std::string id;
    std::string answer;
    bool used = false;
  };
  const std::string* Take(const std::string& id);

  std::vector<Queued> answers_;
  std::vector<std::pair<std::string, std::optional<std::string>>> files_;
};

}  // namespace zelt::test
