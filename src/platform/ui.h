// User-interface seam: message boxes, modal dialogs of a model, the non-modal wait box.
// Windows shows real windows; Linux answers from the script named by ZELT32_UI_SCRIPT, else from
// the terminal when standard input is one, else with each question's default answer, logged on
// the standard error stream (docs/ui-questions.md lists every question and the script format).
//
// Threads: every member is called from the main (user-interface) thread. Modal calls process
// the main thread's window messages while they wait, as modal windows do, so window timers
// keep ticking. A modal call never waits for an answer that nobody can give.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelt::platform {

class FormModel;   // platform/form.h
class FormWindow;  // platform/form.h
struct FileQuestion;

// How a box or a dialog was closed; None while a dialog is still open.
enum class ModalResult { None, Ok, Cancel, Yes, No };

enum class BoxKind { Information, Warning, Error, Confirmation };
enum class BoxButtons { Ok, OkCancel, YesNo };

// One message box. `id` names the question for scripts and logs: lower-case words joined by
// '_' ("no_serial_port"), fixed per question whatever its text.
struct MessageQuestion {
  std::string id;
  std::string text;
  BoxKind kind = BoxKind::Information;
  BoxButtons buttons = BoxButtons::Ok;
  // The answer when nobody is there to give one; one of the box's buttons.
  ModalResult defaultResult = ModalResult::Ok;
  std::string caption = "ZELT32";
};

// One button (or choice) a dialog offers.
struct DialogChoice {
  std::string name;     // the answer word of scripts and of the terminal: "ok", "cancel", "west"
  std::string caption;  // as the window shows it: "&Annuler"
  bool enabled = true;
};

// A dialog model as a modal view sees it. The model holds the fields, texts and handlers; the
// view shows Prompt and Choices, forwards the user's choice and the close box, and ends when
// Result is no longer None. Main thread only.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  // Names the dialog for scripts and logs ("port_search", "mount_state").
  virtual std::string DialogId() const = 0;
  virtual std::string Caption() const = 0;
  // What the dialog asks or shows, in one text; it may change while the dialog is open.
  virtual std::string Prompt() const = 0;
  virtual std::vector<DialogChoice> Choices() const = 0;
  // The index of the choice taken when nobody answers; -1 when the dialog closes by itself
  // within a bounded time (its Idle drives it there).
  virtual int DefaultChoice() const = 0;
  // The user picked choice `index` (an enabled one); the dialog may close or stay open.
  virtual void Choose(int index) = 0;
  // The user pressed the window's close box.
  virtual void CloseBox() = 0;
  virtual ModalResult Result() const = 0;
  // Called over and over by the modal loop while the dialog is open: runs the work other
  // threads handed to the dialog, waiting at most maxWaitMs for some. Views poll Prompt and
  // Choices after it.
  virtual void Idle(uint32_t maxWaitMs) { (void)maxWaitMs; }
};

// What the wait box shows: a one-line message in a thin-framed, always-on-top, centred box and
// a status line under it. Pixels.
struct WaitBoxLook {
  std::string message;
  std::string status;
  int width = 297;
  int height = 65;
  int fontHeight = 13;
};

// A wait box on the screen: Update repaints it at once with new contents; destroying it closes
// it.
class WaitBoxWindow {
 public:
  virtual ~WaitBoxWindow() = default;
  virtual void Update(const WaitBoxLook& look) = 0;
};

// A non-modal, always-on-top tool window showing a text that its owner refreshes (the
// console). Update shows the new text; destroying it closes the window.
class TextWindow {
 public:
  virtual ~TextWindow() = default;
  virtual void Update(const std::string& text) = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A modal message box; returns the button that closed it.
  virtual ModalResult Ask(const MessageQuestion& question) = 0;
  // Shows the dialog modally until its Result is set; returns that result.
  virtual ModalResult RunModal(ModalDialog& dialog) = 0;
  // Shows a non-modal wait box, painted before this returns. Never null.
  virtual std::unique_ptr<WaitBoxWindow> ShowWaitBox(const WaitBoxLook& look) = 0;
  // Shows a tool window named `id` with `caption` and `text`. Never null. The base shows
  // nothing (a system without such a window).
  virtual std::unique_ptr<TextWindow> ShowTextWindow(const std::string& id,
                                                     const std::string& caption,
                                                     const std::string& text);
  // Shows a non-modal form (platform/form.h) drawn from `model`, which outlives the window.
  // Never null. The base shows nothing.
  virtual std::unique_ptr<FormWindow> ShowForm(FormModel& model);
  // A file open or save dialog: the chosen path, or nothing when cancelled. The base answers
  // nothing.
  virtual std::optional<std::string> ChooseFile(const FileQuestion& question);

  // An information box with the single button OK.
  void Inform(const std::string& id, const std::string& text) {
    Ask({id, text, BoxKind::Information, BoxButtons::Ok, ModalResult::Ok});
  }
  // An information box with the single button OK, id "message".
  void ShowMessage(const std::string& text) { Inform("message", text); }
};

Ui& SystemUi();

}  // namespace zelt::platform
