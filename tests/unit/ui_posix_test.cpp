/*
 * Tests the POSIX text UI. UiScript parses lines of an id and an answer. PosixUi answers message
 * boxes, file questions, forms and modal dialogs from that script, from a terminal descriptor, or
 * with each question's default, and it logs each question and its answer, prefixed "[ZELT32]",
 * into its output stream. The fixture points that stream at an open_memstream buffer so tests can
 * compare the printed text, and it passes a FakeMainThread whose pumps are counted while a dialog
 * waits.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/form.h"
#include "platform/posix/ui_posix.h"
#include "platform/posix/ui_script.h"
#include "setup/mount_state_dialog.h"
#include "support/fake_main_thread.h"

namespace zelt::platform::posix {
namespace {

TEST(UiScriptTest, AnswersByIdInFileOrder) {
  UiScript script = UiScript::Parse(
      "# start-up\r\n"
      "\n"
      "  mount_state   west  \r\n"
      "Confirm_Flip yes\n"
      "mount_state east\n"
      "* no\n"
      "broken\n"
      "too many words\n");
  EXPECT_EQ(script.Take("mount_state"), "west");
  EXPECT_EQ(script.Take("MOUNT_STATE"), "east");
  EXPECT_EQ(script.Take("confirm_flip"), "yes");
  // The wildcard line answers whatever asks next, once.
  EXPECT_EQ(script.Take("mount_state"), "no");
  EXPECT_EQ(script.Take("mount_state"), std::nullopt);
  ASSERT_EQ(script.Problems().size(), 2u);
  EXPECT_EQ(script.Problems()[0].rfind("line 7:", 0), 0u);
  EXPECT_EQ(script.Problems()[1].rfind("line 8:", 0), 0u);
}

// A PosixUi writing into a memory buffer.
class PosixUiTest : public ::testing::Test {
 protected:
  // The stream is closed before the buffer is freed, because fclose writes the final buffer
  // pointer and size back into buffer_ and size_.
  ~PosixUiTest() override {
    if (out_ != nullptr) std::fclose(out_);
    std::free(buffer_);
  }

  // Make reopens out_ on each call, so each test calls it once. With no script and the default
  // terminal -1, the later tests get each question's default.
  PosixUi Make(std::optional<UiScript> script, int terminal = -1) {
    out_ = open_memstream(&buffer_, &size_);
    PosixUi::Options options;
    options.script = std::move(script);
    options.terminal = terminal;
    options.out = out_;
    options.mainThread = &mainThread;
    return PosixUi(std::move(options));
  }
  // The flush is needed first: open_memstream updates buffer_ and size_ only on a flush or close.
  std::string Output() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }

  test::FakeMainThread mainThread;

 private:
  std::FILE* out_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// A confirmation with Yes and No buttons whose default, No, is used whenever nothing answers.
const MessageQuestion kConfirm{"confirm_flip", "Retourner le tube ?", BoxKind::Confirmation,
                               BoxButtons::YesNo, ModalResult::No};

// "maybe" is not a button, so it is used up, logged as rejected, and the default follows; the
// third Ask finds no answer left. ShowMessage has only OK, so it leaves "message cancel" in the
// script, and that line then answers the OkCancel question.
TEST_F(PosixUiTest, BoxesTakeScriptAnswersElseTheirDefault) {
  PosixUi ui = Make(UiScript::Parse("confirm_flip yes\nconfirm_flip maybe\nmessage cancel\n"));
  EXPECT_EQ(ui.Ask(kConfirm), ModalResult::Yes);
  EXPECT_EQ(ui.Ask(kConfirm), ModalResult::No);  // not a button: the default
  EXPECT_EQ(ui.Ask(kConfirm), ModalResult::No);  // no answer left
  // A box with the single button OK does not consume the script.
  ui.ShowMessage("Bonjour");
  EXPECT_EQ(
      ui.Ask({"message", "Encore ?", BoxKind::Confirmation, BoxButtons::OkCancel, ModalResult::Ok}),
      ModalResult::Cancel);
  const std::string out = Output();
  EXPECT_NE(out.find("[ZELT32] confirm_flip: Retourner le tube ?\n[ZELT32]   -> yes (script)"),
            std::string::npos);
  EXPECT_NE(out.find("answer 'maybe' is not one of: yes, no"), std::string::npos);
  EXPECT_NE(out.find("[ZELT32] message: Bonjour\n[ZELT32]   -> ok (default)"), std::string::npos);
}

// With no script and no terminal, Ask returns its default No. RunModal returns Ok on the
// mount-state dialog without changing its item, and both answers are logged as "(default)".
TEST_F(PosixUiTest, NobodyThereGivesEachDefaultLogged) {
  PosixUi ui = Make(std::nullopt);
  EXPECT_EQ(ui.Ask(kConfirm), ModalResult::No);
  config::MountStateDialog dialog(0.8);
  dialog.SetItemIndex(config::MountStateDialog::kNotFlipped);
  EXPECT_EQ(ui.RunModal(dialog), ModalResult::Ok);
  EXPECT_EQ(dialog.ItemIndex(), config::MountStateDialog::kNotFlipped);
  const std::string out = Output();
  EXPECT_NE(out.find("confirm_flip: Retourner le tube ?\n[ZELT32]   -> no (default)"),
            std::string::npos);
  EXPECT_NE(out.find("mount_state [Monture « allemande »]: État actuel du télescope : Non "
                     "retourné (Tube à l'Ouest)\n[ZELT32]   -> ok (default)"),
            std::string::npos);
}

// The question built with true is logged as "file to save", and there a path without an extension
// gains ".ini". A path that has one, "/tmp/p.INI", comes back as written, and both "cancel" and an
// empty script give no path.
TEST_F(PosixUiTest, FileQuestionsTakeAScriptedPathElseTheyAreCancelled) {
  PosixUi ui =
      Make(UiScript::Parse("pec_file /tmp/table\npec_file cancel\n"
                           "parameter_save_file /tmp/p.INI\n"));
  EXPECT_EQ(ui.ChooseFile({"pec_file", true}), "/tmp/table.ini");  // the default extension
  EXPECT_EQ(ui.ChooseFile({"pec_file", false}), std::nullopt);
  EXPECT_EQ(ui.ChooseFile({"pec_file", false}), std::nullopt);  // no answer left
  EXPECT_EQ(ui.ChooseFile({"parameter_save_file", false}), "/tmp/p.INI");
  EXPECT_NE(Output().find("[ZELT32] pec_file: file to save (INI|*.INI)\n[ZELT32]   -> "
                          "/tmp/table.ini (script)"),
            std::string::npos);
}

// A small form: a page with a label and its value on one row, a group below.
class TwoRowForm final : public FormModel {
 public:
  // The value panel's caption, changed by the test between showing and refreshing the form.
  std::string value = "12";
  FormLook Look() const override {
    FormLook look;
    look.id = "little";
    look.caption = "Petite";
    return look;
  }
  std::string ActivePage() const override { return "P1"; }
  // Only page P1's controls are printed, because it is the active page: the page caption goes on
  // the form's title line. The label and value panel sit on one row and print as one line. The
  // button inside the group prints indented, in brackets, without its "&".
  std::vector<FormControl> Controls() const override {
    const auto at = [](const char* name, FormControlKind kind, const char* parent, int x, int y,
                       int width, int height, std::string caption) {
      FormControl f;
      f.name = name;
      f.kind = kind;
      f.parent = parent;
      f.x = x;
      f.y = y;
      f.width = width;
      f.height = height;
      f.caption = std::move(caption);
      return f;
    };
    std::vector<FormControl> c = {at("P1", FormControlKind::Page, "", 0, 0, 200, 100, "Une"),
                                  at("P2", FormControlKind::Page, "", 0, 0, 200, 100, "Deux"),
                                  at("L", FormControlKind::Label, "P1", 8, 12, 60, 13, "Valeur"),
                                  at("V", FormControlKind::Panel, "P1", 70, 8, 60, 21, value),
                                  at("G", FormControlKind::Group, "P1", 4, 40, 190, 40, "Groupe"),
                                  at("B", FormControlKind::Button, "G", 8, 14, 60, 25, "&Envoyer")};
    // Disabled so that the printout marks the button "(disabled)".
    c[5].enabled = false;
    return c;
  }
};

// ShowForm prints the form once and Refresh prints all of it again. The expected output is the
// same block twice, filled with "12" and then "13" through its %s, and 512 bytes holds each block.
TEST_F(PosixUiTest, AFormIsPrintedRowByRowWhenShownAndRefreshed) {
  PosixUi ui = Make(std::nullopt);
  TwoRowForm form;
  const auto window = ui.ShowForm(form);
  form.value = "13";
  window->Refresh();
  EXPECT_TRUE(window->Shown());
  const std::string shown =
      "[ZELT32] little: Petite - Une\n[ZELT32] little: Valeur %s\n[ZELT32] little: Groupe\n"
      "[ZELT32] little:   [Envoyer] (disabled)\n";
  char expected[512];
  std::snprintf(expected, sizeof expected, shown.c_str(), "12");
  std::string both = expected;
  std::snprintf(expected, sizeof expected, shown.c_str(), "13");
  both += expected;
  EXPECT_EQ(Output(), both);
}

// A dialog for the modal loop's bounds: it closes by itself after `closesAfter` idles (never
// when 0) and ignores choices and the close box unless told to honour them.
class FakeDialog final : public ModalDialog {
 public:
  // The choice RunModal makes when no one answers; -1 makes none.
  int defaultChoice = 0;
  // The idle count at which the dialog closes with Ok. With 0 it never closes, since idles is at
  // least 1 after its first increment.
  int closesAfter = 0;
  bool honoursChoices = false;
  int idles = 0;
  std::vector<int> chosen;
  ModalResult result = ModalResult::None;

  std::string DialogId() const override { return "fake"; }
  std::string Caption() const override { return "Fake"; }
  std::string Prompt() const override { return "step " + std::to_string(idles); }
  std::vector<DialogChoice> Choices() const override { return {{"ok", "OK"}, {"cancel", "X"}}; }
  int DefaultChoice() const override { return defaultChoice; }
  // Every choice is recorded, but the result changes only when honoursChoices is set: index 0
  // gives Ok and any other index gives Cancel.
  void Choose(int index) override {
    chosen.push_back(index);
    if (honoursChoices) result = index == 0 ? ModalResult::Ok : ModalResult::Cancel;
  }
  void CloseBox() override {}
  ModalResult Result() const override { return result; }
  void Idle(uint32_t) override {
    if (++idles == closesAfter) result = ModalResult::Ok;
  }
};

// The script's "cancel" picks choice 1. The dialog stays open, so RunModal then picks the default
// 0, and when it still stays open the result is taken as Cancel and logged. The self-closing
// dialog gets no choice; RunModal idles it until the third idle sets Ok, pumping the main thread
// at least once per idle and printing each changed prompt.
TEST_F(PosixUiTest, ADialogNeverWaitsForeverForNobody) {
  PosixUi ui = Make(UiScript::Parse("fake cancel\n"));
  FakeDialog stubborn;  // stays open whatever it is told
  EXPECT_EQ(ui.RunModal(stubborn), ModalResult::Cancel);
  EXPECT_EQ(stubborn.chosen, (std::vector<int>{1, 0}));  // the answer, then the default
  EXPECT_NE(Output().find("stayed open after its answers: taken as cancelled"), std::string::npos);

  // One that closes by itself is waited for, pumping the main thread meanwhile.
  FakeDialog selfClosing;
  selfClosing.defaultChoice = -1;
  selfClosing.closesAfter = 3;
  EXPECT_EQ(ui.RunModal(selfClosing), ModalResult::Ok);
  EXPECT_EQ(selfClosing.idles, 3);
  EXPECT_TRUE(selfClosing.chosen.empty());
  EXPECT_GE(mainThread.pumps, 3);
  EXPECT_NE(Output().find("fake: step 2"), std::string::npos);  // its prompt's changes
}

// The answers are written and the write end is closed before the UI reads, so the input ends after
// "2". "maybe" is rejected and asked again, "yes" answers the box, and "2" picks the dialog's
// second choice by number, cancel. After end of input, defaults follow.
TEST_F(PosixUiTest, ATerminalAnswersByNameOrNumberAndEndsWithItsInput) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string typed = "maybe\nyes\n2\n";
  ASSERT_EQ(write(pipeEnds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(pipeEnds[1]);
  PosixUi ui = Make(std::nullopt, pipeEnds[0]);
  EXPECT_EQ(ui.Ask(kConfirm), ModalResult::Yes);  // "maybe" is asked again
  FakeDialog dialog;
  dialog.honoursChoices = true;
  EXPECT_EQ(ui.RunModal(dialog), ModalResult::Cancel);  // choice 2
  // The input has ended: nobody answers any more, defaults follow.
  EXPECT_EQ(ui.Ask(kConfirm), ModalResult::No);
  close(pipeEnds[0]);
  const std::string out = Output();
  EXPECT_NE(out.find("'maybe' is not one of: yes, no"), std::string::npos);
  EXPECT_NE(out.find("-> cancel (terminal)"), std::string::npos);
}

}  // namespace
}  // namespace zelt::platform::posix
