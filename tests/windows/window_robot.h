// A second thread that uses the driver's windows as a user would: it finds them by the names
// the views put on them, sends them the messages a click or a key sends, reads them back, and
// runs errands on the main thread (which owns the windows and the models) while that thread
// sits in its modal loops, message boxes included.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelt::test {

// Call once on the main thread before any robot runs.
void InitRobot();

// Runs `errand` on the main thread and waits for it (the main thread must be pumping).
void OnMain(const std::function<void()>& errand);
// Runs `act` on the main thread without waiting: an act that opens a message box returns only
// when the box is closed, which the robot must do meanwhile.
void Post(std::function<void()> act);

// Polls `ready` every 10 ms for at most `ms`; true when it held.
bool WaitFor(const std::function<bool()>& ready, int ms = 5000);

// The visible top-level window of the form `id` (the views' form property), or null.
HWND FindForm(const std::string& id);
HWND WaitForm(const std::string& id, int ms = 5000);
// A visible message box of this process, or null; its text.
HWND FindMessageBox();
HWND WaitMessageBox(int ms = 5000);
std::string MessageBoxText(HWND box);
// Presses the box's button IDOK, IDCANCEL, IDYES or IDNO.
void PressBoxButton(HWND box, int id);

// Windows of the form named `name` (the views' control property), of class `windowClass`
// ("Edit", "Button", "Static", "ComboBox", "Zelt32Panel", "msctls_updown32"), or any when empty.
std::vector<HWND> Named(HWND form, const std::string& name, const std::string& windowClass = {});
HWND NamedOne(HWND form, const std::string& name, const std::string& windowClass = {});
// The radio button of item `index` of the radio group `name`.
HWND RadioItem(HWND form, const std::string& name, int index);
HWND TabControl(HWND form);

// The named windows of a form, looked up once (each lookup of a property is a round trip to
// the window system).
class WindowIndex {
 public:
  explicit WindowIndex(HWND form);
  HWND One(const std::string& name, const std::string& windowClass) const;
  HWND Radio(const std::string& name, int index) const;

 private:
  struct Entry {
    HWND window;
    std::string windowClass;
    int radioItem;  // item + 1 for a radio button, else 0
  };
  std::multimap<std::string, Entry> entries_;
};

std::string ClassOf(HWND window);
std::string TextOf(HWND window);
// The window's rectangle in its parent's client area.
RECT RectInParent(HWND window);

// Acts on the main thread, as the user's hands: each sends what the system sends.
void Click(HWND button);                            // BM_CLICK
void TypeText(HWND edit, const std::string& text);  // WM_SETTEXT (EN_CHANGE follows)
void Focus(HWND window);                            // SetFocus: the previous control loses it
void SelectCombo(HWND combo, int index);            // CB_SETCURSEL + CBN_SELCHANGE
void SelectTab(HWND tabs, int index);               // TCM_SETCURSEL + TCN_SELCHANGE
void ClickArrow(HWND updown, bool up);              // a mouse click on the up-down's arrow
// A key pressed in the window that has the focus (or `form`), through the message queue, so
// that the modal loop's dialog manager sees it (Enter, Escape, Tab).
void PressKey(HWND form, UINT key);
// The same, posted: for acts that open a message box.
void PostClick(HWND button);
void PostTypeText(HWND edit, const std::string& text);

// The background and text colours (0xRRGGBB) the view gives `control` when it paints it.
uint32_t PaintedBackground(HWND control);
uint32_t PaintedTextColour(HWND control);

// The window as shown on the screen, 0xRRGGBB per pixel, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  size_t Colours() const;
};
Picture Capture(HWND window);

}  // namespace zelt::test
