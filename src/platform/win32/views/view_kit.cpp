/*
 * Shared pieces of the Win32 views: a use count that registers the panel window class for the
 * first KitUse and, for the last one, unregisters it and deletes the cached fonts and brushes.
 * DialogFont and SolidBrush hand out handles from those caches, so the handles stay valid only
 * while some KitUse lives. A panel window receives its PanelHooks pointer at creation and keeps it
 * in GWLP_USERDATA. PanelMessage offers each message to those hooks first, then erases and paints
 * from the Look they return. The globals have no lock, so every call must come from one thread.
 */
#include "platform/win32/views/view_kit.h"

#include <commctrl.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/win32/callback_guard.h"

namespace zelt::platform::views {
namespace {

constexpr wchar_t kPanelClass[] = L"Zelt32Panel";

// Main thread only, like every view.
std::map<std::tuple<bool, bool, int>, HFONT> fonts;
std::map<uint32_t, HBRUSH> brushes;
// Number of live KitUse objects; it decides when the class is registered and when the caches are
// freed.
int kitUses = 0;

// Falls back to the stock DEFAULT_GUI_FONT description when the non-client metrics cannot be read.
LOGFONTW SystemMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return metrics.lfMessageFont;
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  return font;
}

// Messages that arrive before WM_NCCREATE find no pointer and go to DefWindowProcW. A view that
// zeroes GWLP_USERDATA stops all forwarding the same way.
LRESULT PanelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* hooks = reinterpret_cast<PanelHooks*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (hooks != nullptr) {
    LRESULT result = 0;
    if (hooks->Forwarded(window, message, wParam, lParam, result)) return result;
    switch (message) {
      case WM_ERASEBKGND: {
        PanelHooks::Look look;
        // A background of CLR_INVALID, or no Look, leaves erasing to DefWindowProcW, which uses
        // the class brush.
        if (hooks->PanelLook(window, look) && look.background != CLR_INVALID) {
          RECT area;
          GetClientRect(window, &area);
          HBRUSH brush = CreateSolidBrush(look.background);
          FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
          DeleteObject(brush);
          // Nonzero tells the system the background is erased.
          return 1;
        }
        break;
      }
      case WM_PAINT: {
        PanelHooks::Look look;
        // Without a Look, DefWindowProcW handles WM_PAINT and validates the window.
        if (!hooks->PanelLook(window, look)) break;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        // When both flags are set, the sunken edge wins.
        if (look.bevel || look.sunken)
          DrawEdge(dc, &area, look.sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        if (!look.caption.empty()) {
          // With no font in the Look, the cached default DialogFont() is used. The old font is
          // selected back before EndPaint.
          HGDIOBJ old = SelectObject(dc, look.font != nullptr ? look.font : DialogFont());
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc,
                       look.textColor != CLR_INVALID ? look.textColor : GetSysColor(COLOR_BTNTEXT));
          DrawTextW(dc, look.caption.c_str(), static_cast<int>(look.caption.size()), &area,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
          SelectObject(dc, old);
        }
        EndPaint(window, &paint);
        return 0;
      }
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The system calls this, so it is noexcept and hands the work to Guarded with 0 as the value given
// on the first argument.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return Guarded<LRESULT>(0, [&] { return PanelMessage(window, message, wParam, lParam); });
}

}  // namespace

// The address of this function locates the module that contains it, whether a DLL or an
// executable. UNCHANGED_REFCOUNT means nothing has to be released afterwards. On failure, module
// stays nullptr.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

void InitCommonControlsOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
  });
}

KitUse::KitUse() {
  // The old count is tested, so only the first use registers. For example, 0 registers and becomes
  // 1, while 1 returns at once and becomes 2.
  if (kitUses++ > 0) return;
  InitCommonControlsOnce();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &PanelProc;
  windowClass.hInstance = OwnModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // System colour index plus one, as the class background convention requires.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kPanelClass;
  RegisterClassExW(&windowClass);
}

KitUse::~KitUse() {
  // Only the use that brings the count back to 0 cleans up.
  if (--kitUses > 0) return;
  UnregisterClassW(kPanelClass, OwnModule());
  // Any handle DialogFont or SolidBrush returned earlier is invalid after this.
  for (auto& [key, font] : fonts) DeleteObject(font);
  fonts.clear();
  for (auto& [key, brush] : brushes) DeleteObject(brush);
  brushes.clear();
}

// One font per (bold, italic, height) key. For example, (true, false, 13) gives lfHeight -13, a
// character height of 13 pixels, and lfWidth 0 lets GDI pick the matching width.
HFONT DialogFont(bool bold, bool italic, int height) {
  const auto key = std::make_tuple(bold, italic, height);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  LOGFONTW font = SystemMessageFont();
  if (bold) font.lfWeight = FW_BOLD;
  if (italic) font.lfItalic = TRUE;
  if (height != 0) {
    font.lfHeight = -height;
    font.lfWidth = 0;
  }
  HFONT made = CreateFontIndirectW(&font);
  // The stock font is not cached, so a later call with the same key tries to create the font
  // again.
  if (made == nullptr) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, made);
  return made;
}

COLORREF ColorRef(uint32_t rgb) {
  // Reorders 0xRRGGBB into COLORREF's 0x00BBGGRR. For example, 0xFF0000 gives RGB(255, 0, 0),
  // which is 0x000000FF.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Cached by the raw 0xRRGGBB value, so equal colours share one brush.
HBRUSH SolidBrush(uint32_t rgb) {
  auto found = brushes.find(rgb);
  if (found != brushes.end()) return found->second;
  HBRUSH brush = CreateSolidBrush(ColorRef(rgb));
  brushes.emplace(rgb, brush);
  return brush;
}

const wchar_t* PanelClass() {
  return kPanelClass;
}

// Example: on a 1920 x 1080 screen, 300 x 100 gives {810, 490, 1110, 590}. A box larger than the
// screen gets negative coordinates.
RECT CentredOnScreen(int width, int height) {
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return {x, y, x + width, y + height};
}

}  // namespace zelt::platform::views
