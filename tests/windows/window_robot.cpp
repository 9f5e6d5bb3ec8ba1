/*
 * Drives the application's windows from a test thread. InitRobot records the main thread and
 * creates a hidden message-only window. OnMain sends that window a message carrying a pointer to a
 * std::function, so the main thread's window procedure runs it while the caller blocks. Post
 * instead posts a heap copy, which the procedure runs and then deletes. Lookups match window
 * properties the views set (form id, control name, radio item), and WindowIndex keeps one snapshot
 * of them. The acts send the messages the system would send, and Capture reads screen pixels until
 * two grabs agree.
 */
#include "windows/window_robot.h"

#include <commctrl.h>

#include <chrono>
#include <set>
#include <thread>

#include "platform/win32/views/view_kit.h"
#include "platform/win32/wide_text.h"

namespace zelt::test {
namespace {

using platform::Narrow;
using platform::Wide;

// Two distinct private messages above WM_APP, so the procedure knows whether lParam is borrowed
// from a waiting caller or owned by the posted act.
constexpr UINT kErrand = WM_APP + 1;
constexpr UINT kPostedAct = WM_APP + 2;

// Both are set by InitRobot, and every other function here relies on them, so InitRobot must run
// first on the thread that owns the windows.
HWND errands = nullptr;
DWORD mainThread = 0;

LRESULT CALLBACK ErrandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kErrand) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  if (message == kPostedAct) {
    // Takes ownership of the function Post allocated, so it is deleted when the act returns or
    // throws.
    std::unique_ptr<std::function<void()>> act(reinterpret_cast<std::function<void()>*>(lParam));
    (*act)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const std::string* PropertyText(HWND window, const wchar_t* property) {
  // The views store a pointer to a std::string as the property; null means the window has none.
  return reinterpret_cast<const std::string*>(GetPropW(window, property));
}

struct Search {
  HWND form;
  std::string name, windowClass;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectNamed(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  const std::string* name = PropertyText(window, platform::views::kControlNameProperty);
  // An empty class in the search accepts any class; returning TRUE keeps the enumeration going
  // through every descendant.
  if (name != nullptr && *name == search.name &&
      (search.windowClass.empty() || ClassOf(window) == search.windowClass))
    search.found.push_back(window);
  return TRUE;
}

}  // namespace

void InitRobot() {
  mainThread = GetCurrentThreadId();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &ErrandProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Zelt32Errands";
  RegisterClassExW(&windowClass);
  // HWND_MESSAGE gives a window that is never shown and exists only to receive the robot's
  // messages.
  errands = CreateWindowExW(0, L"Zelt32Errands", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

void OnMain(const std::function<void()>& errand) {
  // On the main thread the errand runs directly. From another thread, SendMessageW waits until the
  // main thread retrieves the message, which it does whenever it pumps, including inside modal
  // loops and message boxes.
  if (GetCurrentThreadId() == mainThread) {
    errand();
    return;
  }
  SendMessageW(errands, kErrand, 0, reinterpret_cast<LPARAM>(&errand));
}

void Post(std::function<void()> act) {
  // A heap copy, because the act must outlive this call; if posting fails the procedure never sees
  // it, so it is deleted here.
  auto* posted = new std::function<void()>(std::move(act));
  if (!PostMessageW(errands, kPostedAct, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

bool WaitFor(const std::function<bool()>& ready, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    // ready is tried again after each 10 ms sleep before the deadline is compared, so it always
    // runs at least once, even with ms 0.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HWND FindForm(const std::string& id) {
  struct Found {
    std::string id;
    HWND window = nullptr;
  } found{id};
  EnumThreadWindows(
      mainThread,
      [](HWND window, LPARAM data) -> BOOL {
        auto& f = *reinterpret_cast<Found*>(data);
        const std::string* formId = PropertyText(window, platform::views::kFormIdProperty);
        // The first visible top-level window of the main thread whose form-id property matches
        // stops the enumeration by returning FALSE.
        if (formId != nullptr && *formId == f.id && IsWindowVisible(window)) {
          f.window = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

HWND WaitForm(const std::string& id, int ms) {
  HWND form = nullptr;
  // WaitFor's result is dropped; on timeout form stays null because the last FindForm returned
  // null.
  WaitFor([&] { return (form = FindForm(id)) != nullptr; }, ms);
  return form;
}

HWND FindMessageBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      mainThread,
      [](HWND window, LPARAM data) -> BOOL {
        // "#32770" is the system dialog class that message boxes use, so any other visible dialog
        // of the main thread matches as well.
        if (ClassOf(window) == "#32770" && IsWindowVisible(window)) {
          *reinterpret_cast<HWND*>(data) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

HWND WaitMessageBox(int ms) {
  HWND box = nullptr;
  WaitFor([&] { return (box = FindMessageBox()) != nullptr; }, ms);
  return box;
}

std::string MessageBoxText(HWND box) {
  // The longest static text of the box is its message (the icon is a static without text).
  std::string text;
  EnumChildWindows(
      box,
      [](HWND window, LPARAM data) -> BOOL {
        auto& longest = *reinterpret_cast<std::string*>(data);
        if (ClassOf(window) == "Static") {
          const std::string t = TextOf(window);
          // Only a strictly longer text replaces the kept one, so on a tie the first static found
          // wins.
          if (t.size() > longest.size()) longest = t;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

void PressBoxButton(HWND box, int id) {
  // Posted rather than sent, so the robot thread does not block while the box closes. As with a
  // real click, lParam carries the button's window.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

std::vector<HWND> Named(HWND form, const std::string& name, const std::string& windowClass) {
  Search search{form, name, windowClass, {}};
  EnumChildWindows(form, &CollectNamed, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND NamedOne(HWND form, const std::string& name, const std::string& windowClass) {
  const auto found = Named(form, name, windowClass);
  return found.empty() ? nullptr : found.front();
}

HWND RadioItem(HWND form, const std::string& name, int index) {
  for (HWND window : Named(form, name, "Button"))
    if (reinterpret_cast<INT_PTR>(GetPropW(window, platform::views::kRadioItemProperty)) ==
        index + 1)
      return window;
  return nullptr;
}

WindowIndex::WindowIndex(HWND form) {
  std::vector<HWND> windows;
  // All windows are collected first and their properties read afterwards. The multimap keeps every
  // window of a repeated name in enumeration order, so One returns the earliest that fits.
  EnumChildWindows(
      form,
      [](HWND window, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    const std::string* name = PropertyText(window, platform::views::kControlNameProperty);
    if (name == nullptr) continue;
    const auto item =
        reinterpret_cast<INT_PTR>(GetPropW(window, platform::views::kRadioItemProperty));
    entries_.emplace(*name, Entry{window, ClassOf(window), static_cast<int>(item)});
  }
}

HWND WindowIndex::One(const std::string& name, const std::string& windowClass) const {
  auto [first, last] = entries_.equal_range(name);
  for (auto it = first; it != last; ++it)
    if (windowClass.empty() || it->second.windowClass == windowClass) return it->second.window;
  return nullptr;
}

HWND WindowIndex::Radio(const std::string& name, int index) const {
  auto [first, last] = entries_.equal_range(name);
  for (auto it = first; it != last; ++it)
    if (it->second.radioItem == index + 1) return it->second.window;
  return nullptr;
}

HWND TabControl(HWND form) {
  // FindWindowExW searches only the form's direct children, so a tab control nested deeper is not
  // found.
  return FindWindowExW(form, nullptr, WC_TABCONTROLW, nullptr);
}

std::string ClassOf(HWND window) {
  wchar_t name[128] = {};
  // Class names longer than 127 characters come back truncated.
  GetClassNameW(window, name, 128);
  return Narrow(name);
}

std::string TextOf(HWND window) {
  const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  // The buffer is one longer for the terminator. It is then shrunk to the count WM_GETTEXT
  // reports, which drops the terminator.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return Narrow(text);
}

RECT RectInParent(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // The RECT is treated as two points (top-left, bottom-right) and mapped from screen to
  // parent-client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Click(HWND button) {
  // The lambda captures by reference because OnMain returns only after the lambda has run.
  OnMain([&] { SendMessageW(button, BM_CLICK, 0, 0); });
}

void TypeText(HWND edit, const std::string& text) {
  OnMain([&] { SetWindowTextW(edit, Wide(text).c_str()); });
}

void Focus(HWND window) {
  OnMain([&] { SetFocus(window); });
}

void SelectCombo(HWND combo, int index) {
  OnMain([&] {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice produces
    // is sent by hand, with the combo's control id.
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  });
}

void SelectTab(HWND tabs, int index) {
  OnMain([&] {
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    // TCM_SETCURSEL sends no TCN_SELCHANGE either, so the notification is built and sent to the
    // parent.
    NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(GetParent(tabs), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  });
}

void ClickArrow(HWND updown, bool up) {
  OnMain([&] {
    RECT r;
    GetClientRect(updown, &r);
    // The point is the horizontal centre, a quarter down for up or three quarters down for down; a
    // 16x22 client area gives (8,5) or (8,16).
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    SendMessageW(updown, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(updown, WM_LBUTTONUP, 0, at);
  });
}

void PressKey(HWND form, UINT key) {
  HWND target = form;
  OnMain([&] {
    // GetFocus reports only the calling thread's focus, so it is read on the main thread; a focus
    // outside `form` leaves `form` as the target.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(form, focus)) target = focus;
  });
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // lParam 1 is a repeat count of 1; 0xC0000001 adds the previous-state and transition bits that a
  // key release carries.
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

void PostClick(HWND button) {
  // Captures by value, because Post returns before the act runs.
  Post([button] { SendMessageW(button, BM_CLICK, 0, 0); });
}

void PostTypeText(HWND edit, const std::string& text) {
  Post([edit, text] { SetWindowTextW(edit, Wide(text).c_str()); });
}

namespace {

// Asks the control's parent for its colours, as the control does before it paints.
void ControlColours(HWND control, uint32_t& background, uint32_t& text) {
  auto rgb = [](COLORREF c) {
    // COLORREF is 0x00BBGGRR; this reorders it to 0xRRGGBB.
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
  };
  OnMain([&] {
    // A memory DC stands in for the control's paint DC, so the parent's handler can set its text
    // colour on it and return a brush.
    HDC dc = CreateCompatibleDC(nullptr);
    // Only an enabled, writable edit gets WM_CTLCOLOREDIT; read-only or disabled edits and other
    // controls get WM_CTLCOLORSTATIC, as the system does.
    const bool edit = ClassOf(control) == "Edit" && IsWindowEnabled(control) &&
                      !(GetWindowLongW(control, GWL_STYLE) & ES_READONLY);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(control), edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    LOGBRUSH look{};
    // When the parent returns no brush, or GetObjectW yields no LOGBRUSH, background keeps the
    // caller's 0.
    if (brush != nullptr && GetObjectW(brush, sizeof look, &look) == sizeof look)
      background = rgb(look.lbColor);
    // If the parent set no colour, this is the fresh DC's default text colour.
    text = rgb(GetTextColor(dc));
    DeleteDC(dc);
  });
}

}  // namespace

uint32_t PaintedBackground(HWND control) {
  uint32_t background = 0, text = 0;
  ControlColours(control, background, text);
  return background;
}

uint32_t PaintedTextColour(HWND control) {
  uint32_t background = 0, text = 0;
  ControlColours(control, background, text);
  return text;
}

size_t Picture::Colours() const {
  // Counts distinct pixel values.
  return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

Picture Capture(HWND window) {
  OnMain([&] {
    // The window is raised without moving or activating it, because the grab copies screen pixels
    // and any window covering it would be captured instead.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  // The window's pixels as the screen shows them.
  const auto grab = [&] {
    Picture picture;
    OnMain([&] {
      RECT r;
      GetWindowRect(window, &r);
      picture.width = r.right - r.left;
      picture.height = r.bottom - r.top;
      // A zero-sized window yields an empty picture with those dimensions.
      if (picture.width <= 0 || picture.height <= 0) return;
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = picture.width;
      // A negative height makes a top-down DIB, so rows start at the top as Picture expects.
      info.bmiHeader.biHeight = -picture.height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ old = SelectObject(memory, bitmap);
      BitBlt(memory, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY);
      // GdiFlush ensures BitBlt has finished writing into the section before its bits are read.
      GdiFlush();
      const auto* pixels = static_cast<const uint32_t*>(bits);
      picture.pixels.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height);
      // 32-bit BI_RGB pixels are bytes B, G, R, unused, so read as little-endian uint32 and masked
      // they become 0xRRGGBB.
      for (uint32_t& p : picture.pixels) p &= 0xFFFFFF;
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
      ReleaseDC(nullptr, screen);
    });
    return picture;
  };
  // The display has caught up with the painting when two grabs in a row agree.
  Picture picture = grab();
  // Each pass compares a fresh grab with the previous one and keeps the newer; after 3000 ms the
  // last grab is returned even if no two grabs agreed.
  WaitFor(
      [&] {
        Picture next = grab();
        const bool same = next.width == picture.width && next.height == picture.height &&
                          next.pixels == picture.pixels;
        picture = std::move(next);
        return same;
      },
      3000);
  return picture;
}

}  // namespace zelt::test
