/*
 * Implements the Ui seam without windows: every window prints lines to the output stream, each
 * prefixed with "[ZELT32]". Each question is answered from a script if one is set, otherwise by a
 * person at the terminal, otherwise by its default. Terminal input is polled in 50 ms slices, and
 * the main thread's messages are pumped between slices, so queued work continues while a question
 * waits. Modal dialogs are driven through Choices, Choose, Idle and CloseBox until they report a
 * result. SystemUi builds the single instance on first use, from the environment and stdin.
 */
#include "platform/posix/ui_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "common/same_name.h"
#include "platform/form.h"
#include "platform/form_text.h"
#include "platform/main_thread.h"
#include "platform/whole_file.h"

namespace zelt::platform::posix {
namespace {

// How long one wait for the terminal or for a dialog's work lasts before the loop pumps again.
constexpr int kPollMs = 50;

// A button's typed name paired with the result that choosing it returns.
struct Offered {
  std::string name;
  ModalResult result;
};

// Ok yields the single ok button, which Ask does not put as a question.
std::vector<Offered> OfferedButtons(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel:
      return {{"ok", ModalResult::Ok}, {"cancel", ModalResult::Cancel}};
    case BoxButtons::YesNo:
      return {{"yes", ModalResult::Yes}, {"no", ModalResult::No}};
    case BoxButtons::Ok:
      break;
  }
  return {{"ok", ModalResult::Ok}};
}

std::string NameOf(ModalResult result) {
  switch (result) {
    case ModalResult::Ok:
      return "ok";
    case ModalResult::Cancel:
      return "cancel";
    case ModalResult::Yes:
      return "yes";
    case ModalResult::No:
      return "no";
    case ModalResult::None:
      break;
  }
  return "none";
}

// Removes spaces, tabs and carriage returns at both ends, so a line ending in CR LF compares
// cleanly. An all-blank line gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The index of `answer` among the names (a name, any case, or its number from 1), or -1.
int IndexOf(const std::string& answer, const std::vector<std::string>& names) {
  // Names are tried before numbers. With names ok and cancel, "2" gives 1, while "2x" fails
  // because end must reach the terminator. An empty answer is refused explicitly because strtol
  // would leave end at the terminator.
  for (size_t i = 0; i < names.size(); ++i)
    if (SameName(answer, names[i])) return static_cast<int>(i);
  char* end = nullptr;
  const long number = std::strtol(answer.c_str(), &end, 10);
  if (!answer.empty() && *end == '\0' && number >= 1 && number <= static_cast<long>(names.size()))
    return static_cast<int>(number - 1);
  return -1;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::vector<std::string> ChoiceNames(const std::vector<DialogChoice>& choices) {
  std::vector<std::string> names;
  for (const DialogChoice& choice : choices) names.push_back(choice.name);
  return names;
}

// Gives text such as: 1) ok "OK", 2) stop "Stop" (disabled).
std::string ChoicesText(const std::vector<DialogChoice>& choices) {
  std::string text;
  for (size_t i = 0; i < choices.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + ") " + choices[i].name + " \"" +
            choices[i].caption + "\"";
    if (!choices[i].enabled) text += " (disabled)";
  }
  return text;
}

// Each Update prints the caption line again, then every line of the text, each prefixed with the
// window id. Output only grows; nothing earlier is replaced.
class PrintedTextWindow final : public TextWindow {
 public:
  PrintedTextWindow(std::FILE* out, std::string id, std::string caption)
      : out_(out), id_(std::move(id)), caption_(std::move(caption)) {}
  void Update(const std::string& text) override {
    std::string lines = "[ZELT32] " + id_ + ": " + caption_ + "\n";
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines += "[ZELT32] " + id_ + ": " + text.substr(start, end - start) + "\n";
      // A trailing newline adds no empty line: "a\n" prints one line, because start then equals
      // the size and the loop stops.
      start = end + 1;
    }
    std::fputs(lines.c_str(), out_);
    std::fflush(out_);
  }

 private:
  std::FILE* out_;
  std::string id_;
  std::string caption_;
};

class PrintedForm final : public FormWindow {
 public:
  // Prints once at construction and again on every Refresh. It keeps a reference to the model, so
  // the model must outlive the window.
  PrintedForm(std::FILE* out, FormModel& model) : out_(out), model_(model) { Refresh(); }
  void Refresh() override {
    const std::string text = FormText(model_);
    const std::string prefix = "[ZELT32] " + model_.Look().id + ": ";
    std::string lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines += prefix + text.substr(start, end - start) + "\n";
      start = end + 1;
    }
    std::fputs(lines.c_str(), out_);
    std::fflush(out_);
  }
  bool Shown() const override { return true; }

 private:
  std::FILE* out_;
  FormModel& model_;
};

// `path` with the default extension when it has none.
std::string WithExtension(const std::string& path, const std::string& extension) {
  // A dot counts only when it comes after the last slash or backslash. "dir.v/file" gets the
  // extension added, while "file.txt" is kept. An empty default extension leaves every path
  // unchanged.
  const size_t name = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (extension.empty() || (dot != std::string::npos && (name == std::string::npos || dot > name)))
    return path;
  return path + "." + extension;
}

class PrintedWaitBox final : public WaitBoxWindow {
 public:
  PrintedWaitBox(std::FILE* out, const WaitBoxLook& look) : out_(out) { Update(look); }
  void Update(const WaitBoxLook& look) override {
    // Prints only when the message or the status changed, so a caller that updates in a loop does
    // not repeat identical lines.
    if (look.message == message_ && look.status == status_) return;
    message_ = look.message;
    status_ = look.status;
    std::fprintf(out_, "[ZELT32] wait_box: %s%s%s\n", message_.c_str(),
                 status_.empty() ? "" : " / ", status_.c_str());
    std::fflush(out_);
  }

 private:
  std::FILE* out_;
  std::string message_ = "\x01";  // prints the first look, even an empty one
  std::string status_;
};

}  // namespace

// Problems found while parsing the script are reported once, here.
PosixUi::PosixUi(Options options) : options_(std::move(options)) {
  if (options_.script)
    for (const std::string& problem : options_.script->Problems())
      Say("Ui script, " + problem + " (skipped)");
}

void PosixUi::Say(const std::string& text) {
  std::fprintf(options_.out, "[ZELT32] %s\n", text.c_str());
  std::fflush(options_.out);
}

void PosixUi::Pump() {
  if (options_.mainThread != nullptr) options_.mainThread->PumpMessages();
}

// A complete buffered line is handed out before any new poll, so several lines arriving in one
// read are returned one per call. Bytes collect in pending_ across calls until a newline arrives.
// An interrupted poll or read reports Nothing, so the caller pumps and tries again.
PosixUi::LineRead PosixUi::ReadTerminalLine(int waitMs, std::string& line) {
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = Trimmed(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return LineRead::Line;
    }
    pollfd watch{options_.terminal, POLLIN, 0};
    const int ready = ::poll(&watch, 1, waitMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return LineRead::Nothing;
    char bytes[256];
    const ssize_t count = ready < 0 ? -1 : ::read(options_.terminal, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) return LineRead::Nothing;
    // On end of file or a read error, any unterminated rest is returned as a final line. Setting
    // terminal to -1 stops every caller from asking again.
    if (count <= 0) {
      // The terminal has gone: from now on nobody answers.
      options_.terminal = -1;
      if (pending_.empty()) return LineRead::Closed;
      line = Trimmed(pending_);
      pending_.clear();
      return LineRead::Line;
    }
    pending_.append(bytes, static_cast<size_t>(count));
  }
}

ModalResult PosixUi::Ask(const MessageQuestion& question) {
  const std::vector<Offered> offered = OfferedButtons(question.buttons);
  std::vector<std::string> names;
  for (const Offered& o : offered) names.push_back(o.name);
  Say(question.id + ": " + question.text);
  // A box with the single button OK has nothing to ask.
  if (offered.size() > 1) {
    // When a script is set, the terminal is never consulted. A missing script answer, or one that
    // names no button, falls through to the default.
    if (options_.script) {
      if (const auto answer = options_.script->Take(question.id)) {
        const int index = IndexOf(*answer, names);
        if (index >= 0) {
          Say("  -> " + names[index] + " (script)");
          return offered[index].result;
        }
        Say("  answer '" + *answer + "' is not one of: " + Joined(names));
      }
    } else {
      // The prompt is repeated after an unknown answer. An empty line or a closed terminal takes
      // the default.
      while (options_.terminal >= 0) {
        Say("  answer " + Joined(names) + " [empty: " + NameOf(question.defaultResult) + "]? ");
        std::string line;
        LineRead read;
        while ((read = ReadTerminalLine(kPollMs, line)) == LineRead::Nothing) Pump();
        if (read == LineRead::Closed) break;
        if (line.empty()) break;
        const int index = IndexOf(line, names);
        if (index >= 0) {
          Say("  -> " + names[index] + " (terminal)");
          return offered[index].result;
        }
        Say("  '" + line + "' is not one of: " + Joined(names));
      }
    }
  }
  Say("  -> " + NameOf(question.defaultResult) + " (default)");
  return question.defaultResult;
}

ModalResult PosixUi::RunModal(ModalDialog& dialog) {
  const std::string id = dialog.DialogId();
  std::string prompt = dialog.Prompt();
  Say(id + " [" + dialog.Caption() + "]: " + prompt);
  // Prints the prompt again only when the dialog has changed it, and keeps prompt as the text last
  // shown.
  auto showChanges = [&] {
    const std::string now = dialog.Prompt();
    if (now != prompt) Say(id + ": " + (prompt = now));
  };

  // A person at the terminal answers until the dialog closes (or the terminal goes).
  if (!options_.script && options_.terminal >= 0) {
    std::string choicesShown;
    // Each pass waits up to 50 ms for a line, then gives the dialog Idle(0) and a pump. A dialog
    // that closes by itself therefore ends the loop without any answer.
    while (dialog.Result() == ModalResult::None && options_.terminal >= 0) {
      const std::vector<DialogChoice> choices = dialog.Choices();
      const std::string text = ChoicesText(choices);
      if (text != choicesShown) Say("  answer " + (choicesShown = text) + "? ");
      std::string line;
      if (ReadTerminalLine(kPollMs, line) == LineRead::Line) {
        // An empty line picks the dialog's default choice, and an index past the list becomes -1.
        // The complaint is printed for a non-empty unknown answer or for a disabled default. An
        // empty line with no default prints nothing.
        int index = line.empty() ? dialog.DefaultChoice() : IndexOf(line, ChoiceNames(choices));
        if (index >= static_cast<int>(choices.size())) index = -1;
        if (index >= 0 && choices[index].enabled) {
          Say("  -> " + choices[index].name + " (terminal)");
          dialog.Choose(index);
        } else if (!line.empty() || index >= 0) {
          Say("  '" + line + "' is not an enabled answer");
        }
      }
      dialog.Idle(0);
      Pump();
      showChanges();
    }
    // If the terminal went away while the dialog was still open, control falls through to the
    // script-or-nobody path below.
    if (dialog.Result() != ModalResult::None) return dialog.Result();
  }

  // Script or nobody: one answer, then the dialog finishes.
  const std::vector<DialogChoice> choices = dialog.Choices();
  const int fallback = dialog.DefaultChoice();
  int index = -1;
  if (options_.script) {
    if (const auto answer = options_.script->Take(id)) {
      index = IndexOf(*answer, ChoiceNames(choices));
      if (index >= 0 && choices[index].enabled) {
        Say("  -> " + choices[index].name + " (script)");
      } else {
        Say("  answer '" + *answer + "' is not an enabled one of: " + Joined(ChoiceNames(choices)));
        index = -1;
      }
    }
  }
  // A missing or rejected script answer takes the default choice, but only when that choice lies
  // within the list.
  if (index < 0 && fallback >= 0 && fallback < static_cast<int>(choices.size())) {
    index = fallback;
    Say("  -> " + choices[index].name + " (default)");
  }
  if (index >= 0) {
    dialog.Choose(index);
  } else {
    Say("  -> waits until it closes by itself (default)");
  }

  // Without a default, the dialog is idled 50 ms at a time until it closes. With a default, the
  // closing sequence below runs without waiting.
  if (fallback < 0) {
    // The dialog's contract: it closes by itself within a bounded time.
    while (dialog.Result() == ModalResult::None) {
      dialog.Idle(kPollMs);
      Pump();
      showChanges();
    }
    return dialog.Result();
  }
  // Nothing more will come to this dialog: if the answer left it open, the default, then the
  // close box, end it.
  dialog.Idle(0);
  // Example: the script chose 0 and the dialog is still open, with default 1, so Choose(1) is
  // tried. When the default was already the answer, the code goes straight to CloseBox.
  if (dialog.Result() == ModalResult::None && index != fallback) {
    dialog.Choose(fallback);
    dialog.Idle(0);
  }
  if (dialog.Result() == ModalResult::None) {
    dialog.CloseBox();
    dialog.Idle(0);
  }
  if (dialog.Result() == ModalResult::None) {
    Say("  " + id + " stayed open after its answers: taken as cancelled");
    return ModalResult::Cancel;
  }
  return dialog.Result();
}

std::unique_ptr<WaitBoxWindow> PosixUi::ShowWaitBox(const WaitBoxLook& look) {
  return std::make_unique<PrintedWaitBox>(options_.out, look);
}

std::unique_ptr<TextWindow> PosixUi::ShowTextWindow(const std::string& id,
                                                    const std::string& caption,
                                                    const std::string& text) {
  auto window = std::make_unique<PrintedTextWindow>(options_.out, id, caption);
  window->Update(text);
  return window;
}

std::unique_ptr<FormWindow> PosixUi::ShowForm(FormModel& model) {
  return std::make_unique<PrintedForm>(options_.out, model);
}

std::optional<std::string> PosixUi::ChooseFile(const FileQuestion& question) {
  Say(question.id + ": " + (question.save ? "file to save" : "file to open") + " (" +
      question.filter + ")");
  std::optional<std::string> path;
  std::string source = "default";
  if (options_.script) {
    if (const auto answer = options_.script->Take(question.id)) {
      source = "script";
      // A script answer of "cancel", in any case, means cancelling, so no file of that name can be
      // given through the script.
      if (!SameName(*answer, "cancel")) path = *answer;
    }
  } else if (options_.terminal >= 0) {
    Say("  path [empty: cancel]? ");
    std::string line;
    LineRead read;
    while ((read = ReadTerminalLine(kPollMs, line)) == LineRead::Nothing) Pump();
    // A terminal that closes with nothing typed leaves the source as default and the path empty,
    // which means cancel.
    if (read == LineRead::Line) {
      source = "terminal";
      if (!line.empty()) path = line;
    }
  }
  // The default extension is added only to a path that was actually chosen.
  if (path) path = WithExtension(*path, question.defaultExtension);
  Say("  -> " + (path ? *path : std::string("cancel")) + " (" + source + ")");
  return path;
}

}  // namespace zelt::platform::posix

namespace zelt::platform {

Ui& SystemUi() {
  // Built once, on first call, from the options the lambda returns. A set script path selects
  // script mode even when the file cannot be read; the script is then empty and every question
  // takes its default.
  static posix::PosixUi ui([] {
    using posix::PosixUi;
    using posix::UiScript;
    PosixUi::Options options;
    options.mainThread = &SystemMainThread();
    if (const char* path = std::getenv("ZELT32_UI_SCRIPT"); path != nullptr && *path != '\0') {
      std::string text;
      if (ReadWholeFile(path, text) != FileReadResult::Ok) {
        std::fprintf(stderr, "[ZELT32] Ui script %s cannot be read: default answers\n", path);
        text.clear();
      }
      options.script = UiScript::Parse(text);
    } else if (::isatty(STDIN_FILENO) == 1) {
      options.terminal = STDIN_FILENO;
    }
    return options;
  }());
  return ui;
}

}  // namespace zelt::platform
