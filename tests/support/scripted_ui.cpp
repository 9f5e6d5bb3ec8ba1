/*
 * Message boxes and modal dialogs are answered through Take, which marks the first unused queued
 * entry for the id or for "*". File questions take queued paths by exact id. Wait boxes, text
 * windows and forms are recorded in shared structs kept by the Ui. The returned windows append
 * each update and set closed in their destructors, so the records outlive the windows. RunModal
 * drives a dialog's Idle until it has a result or kGenerousWait has passed.
 */
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/form_text.h"
#include "support/thread_signal.h"

namespace zelt::test {
namespace {

using platform::ModalResult;

// Unknown answer text maps to None, which no button set offers, so Ask reports it as a test
// failure.
ModalResult ButtonOf(const std::string& answer) {
  if (answer == "ok") return ModalResult::Ok;
  if (answer == "cancel") return ModalResult::Cancel;
  if (answer == "yes") return ModalResult::Yes;
  if (answer == "no") return ModalResult::No;
  return ModalResult::None;
}

// Tells whether a box with these buttons could return the given result.
bool Offers(platform::BoxButtons buttons, ModalResult result) {
  switch (buttons) {
    case platform::BoxButtons::Ok:
      return result == ModalResult::Ok;
    case platform::BoxButtons::OkCancel:
      return result == ModalResult::Ok || result == ModalResult::Cancel;
    case platform::BoxButtons::YesNo:
      return result == ModalResult::Yes || result == ModalResult::No;
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

class RecordedWaitBox final : public platform::WaitBoxWindow {
 public:
  explicit RecordedWaitBox(std::shared_ptr<ScriptedUi::WaitBox> box) : box_(std::move(box)) {}
  ~RecordedWaitBox() override { box_->closed = true; }
  void Update(const platform::WaitBoxLook& look) override { box_->looks.push_back(look); }

 private:
  std::shared_ptr<ScriptedUi::WaitBox> box_;
};

class RecordedTextWindow final : public platform::TextWindow {
 public:
  explicit RecordedTextWindow(std::shared_ptr<ScriptedUi::TextWindow> window)
      : window_(std::move(window)) {}
  ~RecordedTextWindow() override { window_->closed = true; }
  void Update(const std::string& text) override { window_->texts.push_back(text); }

 private:
  std::shared_ptr<ScriptedUi::TextWindow> window_;
};

class RecordedForm final : public platform::FormWindow {
 public:
  explicit RecordedForm(std::shared_ptr<ScriptedUi::Form> form) : form_(std::move(form)) {
    // Records the form's text at show time, before any Refresh call.
    Refresh();
  }
  ~RecordedForm() override { form_->closed = true; }
  void Refresh() override { form_->texts.push_back(platform::FormText(*form_->model)); }
  // Reads the test's flag, so clearing shown makes the form look closed to the code under test.
  bool Shown() const override { return form_->shown; }

 private:
  std::shared_ptr<ScriptedUi::Form> form_;
};

}  // namespace

void ScriptedUi::AnswerFile(std::string id, std::optional<std::string> path) {
  files_.emplace_back(std::move(id), std::move(path));
}

std::optional<std::string> ScriptedUi::ChooseFile(const platform::FileQuestion& question) {
  fileQuestions.push_back(question);
  // Matched by exact id, oldest first, with no "*" wildcard; a used answer is removed from the
  // list.
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (it->first != question.id) continue;
    std::optional<std::string> path = std::move(it->second);
    files_.erase(it);
    return path;
  }
  // Without a queued path the question counts as cancelled.
  return std::nullopt;
}

std::unique_ptr<platform::FormWindow> ScriptedUi::ShowForm(platform::FormModel& model) {
  auto form = std::make_shared<Form>();
  const platform::FormLook look = model.Look();
  form->id = look.id;
  form->caption = look.caption;
  // Only a pointer is kept: the model must outlive every Refresh of this form.
  form->model = &model;
  forms.push_back(form);
  return std::make_unique<RecordedForm>(form);
}

void ScriptedUi::Answer(std::string id, std::string answer) {
  answers_.push_back({std::move(id), std::move(answer)});
}

const std::string* ScriptedUi::Take(const std::string& id) {
  for (Queued& q : answers_) {
    // Used entries stay in the list, so queueing order decides which answer a question gets. After
    // Answer("*","ok") then Answer("q","no"), the first Ask of "q" gets "ok".
    if (q.used || (q.id != id && q.id != "*")) continue;
    q.used = true;
    return &q.answer;
  }
  return nullptr;
}

ModalResult ScriptedUi::Ask(const platform::MessageQuestion& question) {
  messages.push_back(question.text);
  // onAsk sees the question before any answer is chosen.
  if (onAsk) onAsk(question);
  ModalResult answer = question.defaultResult;
  if (const std::string* queued = Take(question.id)) {
    answer = ButtonOf(*queued);
    // A queued answer that the box's buttons cannot give fails the test and falls back to the
    // default.
    if (!Offers(question.buttons, answer)) {
      ADD_FAILURE() << "answer '" << *queued << "' is not a button of " << question.id;
      answer = question.defaultResult;
    }
  }
  asked.push_back({question, answer});
  return answer;
}

ModalResult ScriptedUi::RunModal(platform::ModalDialog& dialog) {
  Ran ran;
  ran.id = dialog.DialogId();
  auto record = [&] {
    const std::string prompt = dialog.Prompt();
    // A prompt equal to the last one is not stored again, so prompts holds changes only.
    if (ran.prompts.empty() || ran.prompts.back() != prompt) ran.prompts.push_back(prompt);
  };
  record();
  const std::vector<platform::DialogChoice> choices = dialog.Choices();
  if (const std::string* queued = Take(ran.id)) {
    // Finds the queued choice by name and passes its index to Choose.
    size_t i = 0;
    while (i < choices.size() && choices[i].name != *queued) ++i;
    if (i < choices.size())
      dialog.Choose(static_cast<int>(i));
    else
      ADD_FAILURE() << "answer '" << *queued << "' is not a choice of " << ran.id;
  } else if (!whileModal && dialog.DefaultChoice() >= 0) {
    dialog.Choose(dialog.DefaultChoice());
  }
  // The deadline is measured on the real steady clock, not the fake one.
  const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
  while (dialog.Result() == ModalResult::None) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << ran.id << " never closed";
      dialog.CloseBox();
      break;
    }
    // Prompts are recorded after Idle and again after whileModal, so a change made by either is
    // captured.
    dialog.Idle(5);
    record();
    if (whileModal) whileModal(dialog);
    record();
  }
  // A dialog that has no result even after its close box counts as Cancel.
  ran.result = dialog.Result() == ModalResult::None ? ModalResult::Cancel : dialog.Result();
  dialogs.push_back(ran);
  return ran.result;
}

std::unique_ptr<platform::WaitBoxWindow> ScriptedUi::ShowWaitBox(
    const platform::WaitBoxLook& look) {
  auto box = std::make_shared<WaitBox>();
  // The first look is the one shown; RecordedWaitBox appends each later update.
  box->looks.push_back(look);
  waitBoxes.push_back(box);
  return std::make_unique<RecordedWaitBox>(box);
}

std::unique_ptr<platform::TextWindow> ScriptedUi::ShowTextWindow(const std::string& id,
                                                                 const std::string& caption,
                                                                 const std::string& text) {
  auto window = std::make_shared<TextWindow>();
  window->id = id;
  window->caption = caption;
  window->texts.push_back(text);
  textWindows.push_back(window);
  return std::make_unique<RecordedTextWindow>(window);
}

}  // namespace zelt::test
