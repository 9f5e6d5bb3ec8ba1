/*
 * Builds the wait box: a topmost popup of the panel class with this view as its hooks, a child
 * panel filling the client area that paints a bevel and the message, and a STATIC status line
 * inside that panel. Update re-centres and resizes both windows, sets the texts and repaints
 * synchronously. The destructor detaches the hooks from both panels before destroying the box,
 * which takes its children with it.
 */
#include "platform/win32/views/wait_box_view.h"

#include "platform/win32/wide_text.h"

namespace zelt::platform::views {
namespace {

// Status position in panel client coordinates.
constexpr int kStatusLeft = 10;
constexpr int kStatusTop = 44;
// A popup has no title bar; WS_BORDER gives the thin frame.
constexpr DWORD kBoxStyle = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
// WS_EX_TOOLWINDOW keeps the box off the taskbar.
constexpr DWORD kBoxExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;

// The box's window around a client area of the look's size.
SIZE FrameSize(const WaitBoxLook& look) {
  // Grows the client rectangle by the frame. For example, with WS_BORDER each side gains the
  // border width.
  RECT frame{0, 0, look.width, look.height};
  AdjustWindowRectEx(&frame, kBoxStyle, FALSE, kBoxExStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

WaitBoxView::WaitBoxView(const WaitBoxLook& look) : look_(look) {
  // A thin frame around the box, which has no title bar, sets it off from what lies behind.
  const SIZE frame = FrameSize(look);
  const RECT r = CentredOnScreen(frame.cx, frame.cy);
  // The static_cast adjusts this to the private PanelHooks base, which is the pointer PanelMessage
  // reads back from GWLP_USERDATA.
  box_ = CreateWindowExW(kBoxExStyle, PanelClass(), L"", kBoxStyle, r.left, r.top, frame.cx,
                         frame.cy, nullptr, nullptr, OwnModule(), static_cast<PanelHooks*>(this));
  // If creation fails, every handle stays null, and Update and the destructor return at once.
  if (box_ == nullptr) return;
  // The property points at formId_, which lives exactly as long as the view.
  SetPropW(box_, kFormIdProperty, reinterpret_cast<HANDLE>(&formId_));
  panel_ = CreateWindowExW(0, PanelClass(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           look.width, look.height, box_, nullptr, OwnModule(),
                           static_cast<PanelHooks*>(this));
  // The status line spans the panel width minus both margins and is look.height - 46 pixels high.
  if (panel_ != nullptr)
    status_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP,
                              kStatusLeft, kStatusTop, look.width - 2 * kStatusLeft,
                              look.height - kStatusTop - 2, panel_, nullptr, OwnModule(), nullptr);
  if (status_ != nullptr)
    SendMessageW(status_, WM_SETFONT,
                 reinterpret_cast<WPARAM>(DialogFont(false, false, look.fontHeight)), FALSE);
  // Shown without activation, so focus stays with whatever the user was using.
  ShowWindow(box_, SW_SHOWNOACTIVATE);
  Update(look);
}

WaitBoxView::~WaitBoxView() {
  if (box_ == nullptr) return;
  RemovePropW(box_, kFormIdProperty);
  // Zeroed first, so messages sent during DestroyWindow reach DefWindowProcW instead of this
  // object.
  SetWindowLongPtrW(box_, GWLP_USERDATA, 0);
  if (panel_ != nullptr) SetWindowLongPtrW(panel_, GWLP_USERDATA, 0);
  DestroyWindow(box_);
}

void WaitBoxView::Update(const WaitBoxLook& look) {
  if (box_ == nullptr) return;
  look_ = look;
  const SIZE frame = FrameSize(look);
  const RECT r = CentredOnScreen(frame.cx, frame.cy);
  // HWND_TOPMOST is asserted again on each update.
  SetWindowPos(box_, HWND_TOPMOST, r.left, r.top, frame.cx, frame.cy, SWP_NOACTIVATE);
  if (panel_ != nullptr)
    SetWindowPos(panel_, nullptr, 0, 0, look.width, look.height, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(box_, Wide(look.message).c_str());
  if (status_ != nullptr) SetWindowTextW(status_, Wide(look.status).c_str());
  // RDW_UPDATENOW paints before returning, so the box updates even while no message loop runs.
  RedrawWindow(box_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool WaitBoxView::Forwarded(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  // The static status control sends WM_CTLCOLORSTATIC to its parent panel, which forwards it here.
  // Transparent text on the button-face brush matches the panel.
  if (message != WM_CTLCOLORSTATIC) return false;
  SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

bool WaitBoxView::PanelLook(HWND panel, Look& look) {
  // The box itself gets false, so its class background shows around the panel.
  if (panel != panel_) return false;
  look.bevel = true;
  look.caption = Wide(look_.message);
  // Same size as the status font.
  look.font = DialogFont(false, false, look_.fontHeight);
  // The message sits above the status line.
  return true;
}

}  // namespace zelt::platform::views
