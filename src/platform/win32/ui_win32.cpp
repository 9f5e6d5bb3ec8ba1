#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui.h"
#include "platform/win32/callback_guard.h"
#include "platform/win32/views/file_dialog.h"
#include "platform/win32/views/form_view.h"
#include "platform/win32/views/view_kit.h"
#include "platform/win32/views/wait_box_view.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {
namespace {

using views::CentredOnScreen;
using views::OwnModule;

constexpr wchar_t kStandInClass[] = L"Zelt32DialogStandIn";
constexpr int kFirstButtonId = 100;
constexpr DWORD kLoopWaitMs = 20;
// A modal form's loop: at most this long waiting for a window message, then as long for the
// dialog's own work (Idle), then the form is brought up to date.
constexpr DWORD kFormMessageWaitMs = 10;
constexpr uint32_t kFormIdleWaitMs = 10;
// Stand-in dialog layout, pixels.
constexpr int kStandInWidth = 380;
constexpr int kPromptHeight = 64;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 12;

UINT ButtonsFlag(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel:
      return MB_OKCANCEL;
    case BoxButtons::YesNo:
      return MB_YESNO;
    case BoxButtons::Ok:
      break;
  }
  return MB_OK;
}

UINT IconFlag(BoxKind kind) {
  switch (kind) {
    case BoxKind::Warning:
      return MB_ICONWARNING;
    case BoxKind::Error:
      return MB_ICONERROR;
    case BoxKind::Confirmation:
      return MB_ICONQUESTION;
    case BoxKind::Information:
      break;
  }
  return MB_ICONINFORMATION;
}

LRESULT StandInMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (dialog != nullptr) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      const int index = static_cast<int>(LOWORD(wParam)) - kFirstButtonId;
      const auto choices = dialog->Choices();
      if (index >= 0 && index < static_cast<int>(choices.size()) && choices[index].enabled)
        dialog->Choose(index);
      return 0;
    }
    if (message == WM_CLOSE) {
      dialog->CloseBox();
      return 0;  // the modal loop destroys the window once the dialog has a result
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return Guarded<LRESULT>(0, [&] { return StandInMessage(window, message, wParam, lParam); });
}

// A plain stand-in view of any dialog model: its caption, its prompt and one button per choice,
// in a modal loop that also runs the dialog's Idle.
class StandIn {
 public:
  explicit StandIn(ModalDialog& dialog) : dialog_(dialog) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &StandInProc;
    windowClass.hInstance = OwnModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kStandInClass;
    RegisterClassExW(&windowClass);  // already registered by an outer dialog: fine

    const auto choices = dialog.Choices();
    const int count = static_cast<int>(choices.size());
    const int rowWidth = count * kButtonWidth + (count > 0 ? (count - 1) * kMargin : 0);
    const int clientWidth = std::max(kStandInWidth, rowWidth + 2 * kMargin);
    const int clientHeight = kMargin + kPromptHeight + kMargin + kButtonHeight + kMargin;
    RECT frame{0, 0, clientWidth, clientHeight};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const RECT r = CentredOnScreen(width, height);

    owner_ = GetActiveWindow();
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kStandInClass,
                              Wide(dialog.Caption()).c_str(), style, r.left, r.top, width, height,
                              owner_, nullptr, OwnModule(), nullptr);
    if (window_ == nullptr) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dialog));
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    prompt_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, kMargin, kMargin,
                              clientWidth - 2 * kMargin, kPromptHeight, window_, nullptr,
                              OwnModule(), nullptr);
    SendMessageW(prompt_, WM_SETFONT, font, FALSE);
    int x = (clientWidth - rowWidth) / 2;
    for (int i = 0; i < count; ++i) {
      const DWORD kind = i == dialog.DefaultChoice() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      HWND button = CreateWindowExW(
          0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, x,
          kMargin + kPromptHeight + kMargin, kButtonWidth, kButtonHeight, window_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)), OwnModule(), nullptr);
      SendMessageW(button, WM_SETFONT, font, FALSE);
      buttons_.push_back(button);
      x += kButtonWidth + kMargin;
    }
    Refresh();
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
  }

  ~StandIn() {
    if (owner_ != nullptr) {
      EnableWindow(owner_, TRUE);
      SetActiveWindow(owner_);
    }
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassW(kStandInClass, OwnModule());  // fails while an outer dialog uses it
  }

  ModalResult Run() {
    bool quitting = window_ == nullptr;
    while (!quitting && dialog_.Result() == ModalResult::None) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kLoopWaitMs, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(message.wParam));  // for the host's own loop
          quitting = true;
          break;
        }
        if (!IsDialogMessageW(window_, &message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      }
      dialog_.Idle(0);
      Refresh();
    }
    if (dialog_.Result() == ModalResult::None) {
      // No window to answer in (it could not be created, or the application is quitting):
      // the close box, then the dialog's own work for one that closes by itself.
      dialog_.CloseBox();
      while (dialog_.Result() == ModalResult::None && dialog_.DefaultChoice() < 0)
        dialog_.Idle(kLoopWaitMs);
    }
    const ModalResult result = dialog_.Result();
    return result == ModalResult::None ? ModalResult::Cancel : result;
  }

 private:
  void Refresh() {
    const std::string prompt = dialog_.Prompt();
    if (prompt != shownPrompt_) {
      shownPrompt_ = prompt;
      SetWindowTextW(prompt_, Wide(prompt).c_str());
    }
    const auto choices = dialog_.Choices();
    for (size_t i = 0; i < buttons_.size() && i < choices.size(); ++i) {
      wchar_t current[256] = {};
      GetWindowTextW(buttons_[i], current, 256);
      const std::wstring caption = Wide(choices[i].caption);
      if (caption != current) SetWindowTextW(buttons_[i], caption.c_str());
      if ((IsWindowEnabled(buttons_[i]) != FALSE) != choices[i].enabled)
        EnableWindow(buttons_[i], choices[i].enabled ? TRUE : FALSE);
    }
  }

  ModalDialog& dialog_;
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  HWND prompt_ = nullptr;
  std::vector<HWND> buttons_;
  std::string shownPrompt_ = "\x01";
};

// Pumps the main thread's messages, the dialog manager's keys (Tab, Enter, Escape) going to
// `dialogWindow`. False once WM_QUIT came (posted again for the host's own loop).
bool PumpModalMessages(HWND dialogWindow) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (dialogWindow == nullptr || !IsDialogMessageW(dialogWindow, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// No window to answer in (it could not be created, or the application is quitting): the
// close box, then the dialog's own work for one that closes by itself.
ModalResult EndWithoutWindow(ModalDialog& dialog) {
  if (dialog.Result() == ModalResult::None) {
    dialog.CloseBox();
    while (dialog.Result() == ModalResult::None && dialog.DefaultChoice() < 0)
      dialog.Idle(kLoopWaitMs);
  }
  const ModalResult result = dialog.Result();
  return result == ModalResult::None ? ModalResult::Cancel : result;
}

// A modal form: its owner disabled, the loop pumping messages and running the dialog's Idle,
// the close box handed to the model; ends when the model has a result, never before.
ModalResult RunForm(FormDialog& dialog) {
  HWND owner = GetActiveWindow();
  {
    views::FormView view(dialog, owner, true);
    view.onCloseBox = [&dialog] { dialog.CloseBox(); };
    if (view.Window() != nullptr) {
      if (owner != nullptr) EnableWindow(owner, FALSE);
      view.Show(true);
      while (dialog.Result() == ModalResult::None) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kFormMessageWaitMs, QS_ALLINPUT);
        if (!PumpModalMessages(view.Window())) break;  // quitting: ended below
        if (dialog.Result() != ModalResult::None) break;
        dialog.Idle(kFormIdleWaitMs);
        view.Sync();
      }
      // The owner comes back before the form goes, so the activation returns to it.
      if (owner != nullptr) EnableWindow(owner, TRUE);
      ShowWindow(view.Window(), SW_HIDE);
      if (owner != nullptr) SetActiveWindow(owner);
    }
  }
  return EndWithoutWindow(dialog);
}

class Win32FormWindow final : public FormWindow {
 public:
  explicit Win32FormWindow(FormModel& model) : view_(model, nullptr, false) {
    view_.onCloseBox = [this, &model] {
      ShowWindow(view_.Window(), SW_HIDE);
      shown_ = false;
      model.WindowClosed();  // last: the model's owner may destroy this window in it
    };
    view_.Show(true);
  }
  void Refresh() override { view_.Sync(); }
  bool Shown() const override { return shown_ && view_.Window() != nullptr; }

 private:
  views::FormView view_;
  bool shown_ = true;
};

class Win32Ui final : public Ui {
 public:
  ModalResult Ask(const MessageQuestion& question) override {
    // The forms on the screen show their models' state during the box (a refused field's
    // colour, a caption set just before asking).
    for (views::FormView* view : views::FormView::Live()) view->Sync();
    UINT flags = ButtonsFlag(question.buttons) | IconFlag(question.kind) | MB_SETFOREGROUND;
    const bool secondIsDefault =
        question.defaultResult == ModalResult::Cancel || question.defaultResult == ModalResult::No;
    if (question.buttons != BoxButtons::Ok && secondIsDefault) flags |= MB_DEFBUTTON2;
    // Owned by the host's active window, so the box is modal to it.
    switch (MessageBoxW(GetActiveWindow(), Wide(question.text).c_str(),
                        Wide(question.caption).c_str(), flags)) {
      case IDOK:
        return ModalResult::Ok;
      case IDCANCEL:
        return ModalResult::Cancel;
      case IDYES:
        return ModalResult::Yes;
      case IDNO:
        return ModalResult::No;
      default:
        return question.defaultResult;  // the box could not be shown
    }
  }

  ModalResult RunModal(ModalDialog& dialog) override {
    if (auto* form = dynamic_cast<FormDialog*>(&dialog)) return RunForm(*form);
    StandIn view(dialog);
    return view.Run();
  }

  std::unique_ptr<WaitBoxWindow> ShowWaitBox(const WaitBoxLook& look) override {
    return std::make_unique<views::WaitBoxView>(look);
  }

  std::unique_ptr<FormWindow> ShowForm(FormModel& model) override {
    return std::make_unique<Win32FormWindow>(model);
  }

  std::optional<std::string> ChooseFile(const FileQuestion& question) override {
    return views::ChooseFile(question, GetActiveWindow());
  }
};

}  // namespace

Ui& SystemUi() {
  static Win32Ui ui;
  return ui;
}

}  // namespace zelt::platform
