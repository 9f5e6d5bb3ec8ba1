// What every window view shares: the module that owns the window classes, the common controls,
// the system's dialog font and its bold and italic forms, solid brushes by colour, and the
// panel window class that holds pages, groups and panels and hands its children's
// notifications to the view that owns it.
//
// Threads: the host's main thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace zelt::platform::views {

// The module holding this code (the driver's DLL, or the program it is linked into).
HINSTANCE OwnModule();

// Registers the common control classes (tab, up-down, tool tips) once per process.
void InitCommonControlsOnce();

// Every view holds one KitUse while it exists: the first registers the panel class, the last
// unregisters it and frees the cached fonts and brushes, so nothing of the library stays
// registered once its windows are gone (a DLL's classes outlive it otherwise).
class KitUse {
 public:
  KitUse();
  ~KitUse();
  KitUse(const KitUse&) = delete;
  KitUse& operator=(const KitUse&) = delete;
};

// The system's dialog font (the message font of the non-client metrics, else DEFAULT_GUI_FONT)
// with the given weight and slant; `height` pixels, 0 for the system's own. Cached while a
// KitUse exists; never delete it.
HFONT DialogFont(bool bold = false, bool italic = false, int height = 0);

// A solid brush of 0xRRGGBB, cached while a KitUse exists; never delete it.
HBRUSH SolidBrush(uint32_t rgb);
COLORREF ColorRef(uint32_t rgb);

// Window properties that name a view's windows for tests and automation: the form's id on its
// top-level window and each control's name on its windows, as `const std::string*` (UTF-8)
// owned by the view; a radio button also carries its item number plus one.
inline constexpr wchar_t kFormIdProperty[] = L"Zelt32.Form";
inline constexpr wchar_t kControlNameProperty[] = L"Zelt32.Control";
inline constexpr wchar_t kRadioItemProperty[] = L"Zelt32.Item";

// The panel class, for a form's own window and for the pages, groups and panels inside it: a
// window with the button-face background that offers every message first to the PanelHooks
// given at creation (lpCreateParams), and paints a bevel and a centred caption when asked.
struct PanelHooks {
  // Returns true when it handled the message, with its result in `result`.
  virtual bool Forwarded(HWND panel, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result) = 0;
  // The look of a panel that draws itself; false: a plain background.
  struct Look {
    bool bevel = false;  // a raised frame
    bool sunken = false;
    std::wstring caption;
    HFONT font = nullptr;
    COLORREF textColor = CLR_INVALID;
    COLORREF background = CLR_INVALID;
  };
  virtual bool PanelLook(HWND panel, Look& look) = 0;

 protected:
  ~PanelHooks() = default;
};
const wchar_t* PanelClass();  // registered while a KitUse exists

RECT CentredOnScreen(int width, int height);

}  // namespace zelt::platform::views
