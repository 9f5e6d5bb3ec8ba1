// The Linux Ui: there are no windows, so each question is answered, in this order of choice,
// from a script (tests, headless hosts), from a terminal (a person at the harness), or with the
// question's default answer. Every question, its answer and how it was obtained are written to
// `out`, one line each, prefixed "[ZELT32] ".
//
// Main thread only. While a modal call waits it pumps the main thread's messages (window timers
// tick) and, for a dialog, runs the dialog's Idle.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/posix/ui_script.h"
#include "platform/ui.h"

namespace zelt::platform {
class MainThread;
}

namespace zelt::platform::posix {

class PosixUi final : public Ui {
 public:
  struct Options {
    std::optional<UiScript> script;  // set: answers come from it, defaults when it has none
    int terminal = -1;               // without a script: read answers from this descriptor
    std::FILE* out = stderr;
    MainThread* mainThread = nullptr;  // pumped while waiting; none: no pumping
  };

  explicit PosixUi(Options options);

  ModalResult Ask(const MessageQuestion& question) override;
  ModalResult RunModal(ModalDialog& dialog) override;
  std::unique_ptr<WaitBoxWindow> ShowWaitBox(const WaitBoxLook& look) override;
  // Writes the caption and then the text at each Update, "[ZELT32] <id>: " before each line.
  std::unique_ptr<TextWindow> ShowTextWindow(const std::string& id, const std::string& caption,
                                             const std::string& text) override;
  // Writes the form as text (platform/form_text.h) when shown and at each Refresh, "[ZELT32]
  // <id>: " before each line; it stays shown until destroyed.
  std::unique_ptr<FormWindow> ShowForm(FormModel& model) override;
  // A path from the script (the question's id and the path, one word) or the terminal (a line;
  // empty: cancel); "cancel", or nobody, cancels. A path without an extension takes the
  // question's default extension, as the file dialogs do.
  std::optional<std::string> ChooseFile(const FileQuestion& question) override;

 private:
  enum class LineRead { Line, Nothing, Closed };

  // A line typed on the terminal within `waitMs`, without its line end.
  LineRead ReadTerminalLine(int waitMs, std::string& line);
  void Say(const std::string& text);
  void Pump();

  Options options_;
  std::string pending_;  // terminal input not yet split into lines
};

}  // namespace zelt::platform::posix
