// form_views_check.exe: the driver's windows drawn by the Win32 views under Wine64, through the
// same Ui the exports use (platform::SystemUi). A robot thread finds each window, compares its
// child windows with the model's control table (class, text, position, size, visibility,
// enabled state), checks that nothing visible sticks out of its parent and that the window is
// not blank, then clicks and types through window messages and checks what the model saw.
// With --screens DIR it also writes each window as DIR/<name>.png.
// Prints one verdict per check; exit code 0 when all pass.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/link_settings.h"
#include "console/console.h"
#include "console/console_form.h"
#include "diag/log.h"
#include "host/driver_state.h"
#include "link/port_exchange.h"
#include "platform/clock.h"
#include "platform/form.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "platform/win32/views/file_dialog.h"
#include "platform/win32/views/form_view.h"
#include "pointing/flip_dialog.h"
#include "setup/configuration_entry.h"
#include "setup/mount_state_dialog.h"
#include "setup/search_window.h"
#include "setup/setup_dialog.h"
#include "windows/png_file.h"
#include "windows/window_robot.h"

namespace {

using namespace zelt;
using platform::FormControl;
using platform::FormControlKind;
using platform::ModalResult;
using test::NamedOne;

// Atomic because Verdict runs on both the robot thread and the main thread; main's exit code is
// decided by this count.
std::atomic<int> failures{0};
std::string screens;  // where the pictures go; empty: none

// std::endl flushes each line, so verdicts printed before the watchdog's std::_Exit are kept even
// though that call skips flushing.
void Verdict(bool ok, const std::string& what) {
  if (!ok) ++failures;
  std::cout << (ok ? "  ok    " : "  FAIL  ") << what << std::endl;
}

// ----- the main thread's side of a scenario

void Pump() {
  // Waits up to 10 ms for any input, so the pumping loops sleep instead of spinning, then drains
  // the queue below.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // TranslateMessage turns key messages into WM_CHAR, which edit controls need to receive typed
    // text.
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Reset at the start of each Scenario, set by its robot thread, and read by the pumping loops and
// the watchdog.
std::atomic<bool> done{false};  // the scenario's robot has finished

// For non-modal windows: the main thread's part of a scenario while the window is up.
void PumpUntilRobotDone() {
  while (!done) Pump();
}

// Runs `robot` on its own thread while the main thread runs `show` (a modal call, or a window
// and PumpUntilRobotDone), then pumps until the robot is done. A robot that hangs (8 minutes:
// the setup scenario alone takes minutes on a loaded machine) ends the
// program.
void Scenario(const std::string& title, const std::function<void()>& show,
              const std::function<void()>& robot) {
  std::cout << "- " << title << std::endl;
  // Cleared before the threads start, so the previous scenario's true cannot end this scenario's
  // loops at once.
  done = false;
  // The lambda captures by reference, which is sound because both threads are joined before
  // Scenario returns.
  std::thread thread([&] {
    robot();
    done = true;
  });
  std::thread watchdog([&] {
    // 9600 checks of 50 ms each make 480 s, which is the eight minutes.
    for (int i = 0; i < 9600 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done) {
      std::cout << "  FAIL  " << title << ": the robot hung" << std::endl;
      // Exit code 2 sets a hung robot apart from failed checks, which give 1. _Exit skips
      // unwinding, so the hung thread is never joined.
      std::_Exit(2);
    }
  });
  // For modal forms, show only returns when the form closes. The loop that follows keeps pumping
  // while the robot finishes its last checks.
  show();
  while (!done) Pump();
  thread.join();
  watchdog.join();
}

// ----- what every window must satisfy

std::vector<FormControl> ControlsOf(const platform::FormModel& model) {
  std::vector<FormControl> controls;
  // The model is read inside test::OnMain, as every model read from the robot thread in this file
  // is.
  test::OnMain([&] { controls = model.Controls(); });
  return controls;
}

// Maps a model kind to the window class its view is expected to have. Containers use the views'
// own Zelt32Panel class. CheckAgainstTable finds windows by name and this class.
const char* ClassFor(FormControlKind kind) {
  switch (kind) {
    case FormControlKind::Page:
    case FormControlKind::Group:
    case FormControlKind::Panel:
    case FormControlKind::RadioGroup:
      return "Zelt32Panel";
    case FormControlKind::Label:
    case FormControlKind::Image:
      return "Static";
    case FormControlKind::Edit:
    case FormControlKind::NumberEdit:
    case FormControlKind::SpinEdit:
      return "Edit";
    case FormControlKind::ComboBox:
      return "ComboBox";
    case FormControlKind::CheckBox:
    case FormControlKind::Button:
      return "Button";
  }
  // Any value outside the listed kinds gets an empty class name.
  return "";
}

// The windows against the table: one verdict per form, the first mismatches listed.
void CheckAgainstTable(HWND form, const platform::FormModel& model, const std::string& what) {
  // Mismatches are collected rather than reported one by one, so each form yields a single
  // verdict.
  const std::vector<FormControl> controls = ControlsOf(model);
  std::vector<std::string> wrong;
  auto expect = [&](bool ok, const FormControl& c, const std::string& detail) {
    if (!ok) wrong.push_back(c.name + ": " + detail);
  };
  const test::WindowIndex index(form);
  for (const FormControl& c : controls) {
    // A missing window is recorded and its other checks are skipped.
    HWND window = index.One(c.name, ClassFor(c.kind));
    if (window == nullptr) {
      expect(false, c, "no window");
      continue;
    }
    const RECT r = test::RectInParent(window);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // Pages are not checked for position or visibility, and below they are not checked for size or
    // enabled state either. For a page, only that its window exists is checked.
    if (c.kind != FormControlKind::Page) {
      expect(r.left == c.x && r.top == c.y, c,  // a spin edit's arrows are on the right
             "at " + std::to_string(r.left) + "," + std::to_string(r.top) + ", not " +
                 std::to_string(c.x) + "," + std::to_string(c.y));
      expect(((style & WS_VISIBLE) != 0) == c.visible, c, "visibility");
    }
    switch (c.kind) {
      case FormControlKind::Label:
        // A label may be wider than the table says, but never narrower, and its height must match
        // exactly.
        expect(width >= c.width && height == c.height, c, "size");
        expect(test::TextOf(window) == c.caption, c, "caption '" + test::TextOf(window) + "'");
        break;
      case FormControlKind::Edit:
      case FormControlKind::NumberEdit:
        expect(width == c.width && height == c.height, c, "size");
        expect(test::TextOf(window) == c.text, c, "text '" + test::TextOf(window) + "'");
        break;
      case FormControlKind::SpinEdit: {
        // The arrows are found under the spin edit's name. Together with the edit they must span
        // the table's width; for Flip, x 8 and width 80 mean the leftmost edge is 8 and the
        // rightmost is 88.
        HWND arrows = index.One(c.name, "msctls_updown32");
        const RECT a = arrows != nullptr ? test::RectInParent(arrows) : RECT{};
        expect(arrows != nullptr && std::min(a.left, r.left) == c.x &&
                   std::max(a.right, r.right) == c.x + c.width && height == c.height,
               c,
               "edit " + std::to_string(r.left) + ".." + std::to_string(r.right) + ", arrows " +
                   std::to_string(a.left) + ".." + std::to_string(a.right) + ", height " +
                   std::to_string(height));
        // The edit shows the model's integer value as decimal text.
        expect(test::TextOf(window) == std::to_string(c.value), c, "value");
        break;
      }
      case FormControlKind::ComboBox:
        // Only the width of a combo box is compared, not its height.
        expect(width == c.width, c, "width");
        expect(SendMessageW(window, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(c.items.size()), c,
               "items");
        // The selection is compared unless the box has a maxLength and no item is chosen, which is
        // the case where its text need not be one of the items.
        if (c.maxLength == 0 || c.itemIndex >= 0)
          expect(SendMessageW(window, CB_GETCURSEL, 0, 0) == c.itemIndex, c, "selection");
        break;
      case FormControlKind::CheckBox:
        expect(width == c.width && height == c.height, c, "size");
        expect(test::TextOf(window) == c.caption, c, "caption");
        expect((SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) == c.checked, c, "check");
        break;
      case FormControlKind::Button:
        expect(width == c.width && height == c.height, c, "size");
        expect(test::TextOf(window) == c.caption, c, "caption '" + test::TextOf(window) + "'");
        break;
      case FormControlKind::RadioGroup: {
        int checked = -1;
        // Each radio is found by its item index. Its text must match the item, and the last
        // checked index is kept, with -1 when none is checked.
        for (size_t i = 0; i < c.items.size(); ++i) {
          HWND radio = index.Radio(c.name, static_cast<int>(i));
          expect(radio != nullptr && test::TextOf(radio) == c.items[i], c, "item " + c.items[i]);
          if (radio != nullptr && SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED)
            checked = static_cast<int>(i);
        }
        expect(checked == c.itemIndex, c, "checked item " + std::to_string(checked));
        // Falls through so the radio group's own size is compared like the other containers.
        [[fallthrough]];
      }
      case FormControlKind::Group:
      case FormControlKind::Panel:
      case FormControlKind::Image:
        expect(width == c.width && height == c.height, c, "size");
        break;
      case FormControlKind::Page:
        break;
    }
    // Pages, groups and panels are not compared for enabled state. All other kinds are.
    if (c.kind != FormControlKind::Page && c.kind != FormControlKind::Group &&
        c.kind != FormControlKind::Panel)
      expect((IsWindowEnabled(window) != FALSE) == c.enabled, c, "enabled state");
  }
  std::string detail;
  // At most 12 mismatches are printed, but any mismatch fails the verdict.
  for (size_t i = 0; i < wrong.size() && i < 12; ++i) detail += "\n          " + wrong[i];
  Verdict(wrong.empty(),
          what + ": " + std::to_string(controls.size()) + " controls match the table" + detail);
}

// Nothing visible outside its parent's client area, and the window is not one colour.
void CheckRendering(HWND form, const std::string& what, const std::string& picture = {}) {
  std::vector<std::string> clipped;
  // The callback is a captureless lambda passed as a function pointer, so the output list travels
  // through LPARAM.
  struct Walk {
    std::vector<std::string>* clipped;
  } walk{&clipped};
  EnumChildWindows(
      form,
      [](HWND window, LPARAM data) -> BOOL {
        // IsWindowVisible is false when any ancestor is hidden, so controls on hidden pages or
        // groups are skipped.
        if (!IsWindowVisible(window)) return TRUE;
        RECT area;
        // The child's rectangle and its parent's client area are compared in the same parent
        // client coordinates.
        GetClientRect(GetParent(window), &area);
        const RECT r = test::RectInParent(window);
        if (test::ClassOf(window) == "ComboBox") return TRUE;  // its list drops below
        if (r.left < area.left || r.top < area.top || r.right > area.right ||
            r.bottom > area.bottom) {
          // The property is read as a pointer to the control's name string. Without it, the class
          // name is used in the report.
          const auto* name =
              reinterpret_cast<const std::string*>(GetPropW(window, L"Zelt32.Control"));
          reinterpret_cast<Walk*>(data)->clipped->push_back(
              (name != nullptr ? *name : test::ClassOf(window)) + " '" + test::TextOf(window) +
              "'");
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  std::string detail;
  // At most six offenders are listed.
  for (size_t i = 0; i < clipped.size() && i < 6; ++i) detail += "\n          " + clipped[i];
  Verdict(clipped.empty(), what + ": no visible control outside its parent" + detail);
  // The shot starts at the window's top-left corner. Its pixels are 0x00RRGGBB, the layout also
  // used for faceRgb in SearchScenario.
  const test::Picture shot = test::Capture(form);
  RECT origin;
  GetWindowRect(form, &origin);
  // The pixels of a window's rectangle (screen coordinates) within the shot.
  const auto colours = [&](RECT r, uint32_t* notWhite) {
    // Converts screen coordinates to shot coordinates. The loops then clamp to the shot, so only
    // the part of a rectangle inside the shot is counted.
    OffsetRect(&r, -origin.left, -origin.top);
    std::set<uint32_t> seen;
    if (notWhite != nullptr) *notWhite = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, shot.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, shot.width); ++x) {
        const uint32_t pixel = shot.pixels[static_cast<size_t>(y) * shot.width + x];
        seen.insert(pixel);
        // Counts pixels that differ from pure white 0xFFFFFF.
        if (notWhite != nullptr && pixel != 0xFFFFFF) ++*notWhite;
      }
    // Returns the number of distinct colours in the rectangle.
    return seen.size();
  };
  // The client area alone: a title bar on an empty window has colours enough.
  RECT client;
  GetClientRect(form, &client);
  // The two POINTs of the RECT, top-left and bottom-right, are mapped from client to screen
  // coordinates.
  MapWindowPoints(form, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const size_t clientColours = colours(client, nullptr);
  // More than two colours are required: a background with only one text colour gives two and
  // fails.
  Verdict(clientColours > 2,
          what + ": its client area drawn (" + std::to_string(clientColours) + " colours)");
  // Every picture shown is drawn, not left white.
  struct Found {
    std::vector<HWND> pictures, tabs;
  } found;
  EnumChildWindows(
      form,
      [](HWND window, LPARAM data) -> BOOL {
        if (!IsWindowVisible(window)) return TRUE;
        auto& f = *reinterpret_cast<Found*>(data);
        // The style type is a value, not a bit, so it is masked with SS_TYPEMASK before being
        // compared. Owner-drawn statics are the pictures checked here.
        if (test::ClassOf(window) == "Static" &&
            (GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW)
          f.pictures.push_back(window);
        if (test::ClassOf(window) == "SysTabControl32") f.tabs.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  for (HWND picture : found.pictures) {
    RECT r;
    GetWindowRect(picture, &r);
    uint32_t inked = 0;
    const size_t n = colours(r, &inked);
    const auto* name = reinterpret_cast<const std::string*>(GetPropW(picture, L"Zelt32.Control"));
    const std::string label = name != nullptr ? *name : "picture";
    // A picture passes with at least three colours and at least one pixel that is not white.
    Verdict(n > 2 && inked > 0, what + ": " + label + " drawn (" + std::to_string(n) +
                                    " colours, " + std::to_string(inked) + " pixels not white)");
  }
  // Every tab inside its tab control: none hidden behind scroll arrows.
  for (HWND tabs : found.tabs) {
    RECT inside;
    GetClientRect(tabs, &inside);
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    std::string outside;
    for (int i = 0; i < count; ++i) {
      RECT item{};
      // Tab rectangles come in the tab control's client coordinates, the same space as inside.
      SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      if (item.left < inside.left || item.right > inside.right || item.top < inside.top ||
          item.bottom > inside.bottom)
        outside.append(1, ' ').append(std::to_string(i));
    }
    // A tab control with no tabs fails too.
    Verdict(count > 0 && outside.empty(), what + ": its " + std::to_string(count) +
                                              " tabs inside the tab control" +
                                              (outside.empty() ? "" : ", not:" + outside));
  }
  // Every visible text is on the screen: nothing covers it.
  struct Texts {
    HWND form;
    std::vector<HWND> labels;
  } texts{form, {}};
  EnumChildWindows(
      form,
      [](HWND window, LPARAM data) -> BOOL {
        // Only visible statics that have text count as texts.
        if (IsWindowVisible(window) && test::ClassOf(window) == "Static" &&
            !test::TextOf(window).empty())
          reinterpret_cast<Texts*>(data)->labels.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  std::vector<std::string> covered;
  for (HWND label : texts.labels) {
    RECT r;
    GetWindowRect(label, &r);
    OffsetRect(&r, -origin.left, -origin.top);
    std::set<uint32_t> colours;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, shot.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, shot.width); ++x)
        colours.insert(shot.pixels[static_cast<size_t>(y) * shot.width + x]);
    // A label area of a single colour shows no text ink, so it counts as covered.
    if (colours.size() < 2) covered.push_back("'" + test::TextOf(label) + "'");
  }
  std::string hidden;
  for (size_t i = 0; i < covered.size() && i < 6; ++i) hidden += "\n          " + covered[i];
  Verdict(covered.empty(),
          what + ": " + std::to_string(texts.labels.size()) + " visible texts drawn" + hidden);
  // A picture is written only when --screens gave a folder and the caller named the picture.
  if (!screens.empty() && !picture.empty())
    Verdict(test::WritePng(screens + "\\" + picture + ".png", shot.width, shot.height, shot.pixels),
            "picture " + picture + ".png written");
}

}  // namespace

namespace {

// ----- a small form of every kind of control, with rules of the setup dialog's sort

class FixtureDialog final : public platform::FormDialog {
 public:
  // The order of the table matters: FixtureScenario reads ControlsOf(dialog)[4], which is German
  // (PageA 0, PageB 1, Type 2, Fork 3, German 4).
  FixtureDialog() {
    auto add = [&](FormControl c) { controls_.push_back(std::move(c)); };
    FormControl c;
    // Cleared between kinds so fields of the previous control do not carry over. Where it is not
    // cleared, as for PageB, German and Use, the copy is meant.
    c = {};
    c.name = "PageA", c.kind = FormControlKind::Page, c.x = 4, c.y = 4, c.width = 312,
    c.height = 170, c.caption = "Première";
    add(c);
    c.name = "PageB", c.caption = "Seconde";
    add(c);
    c = {};
    c.name = "Type", c.kind = FormControlKind::RadioGroup, c.parent = "PageA", c.x = 8, c.y = 8,
    c.width = 130, c.height = 60, c.caption = "Type de monture",
    c.items = {"à fourche", "« Allemande »"}, c.itemIndex = 0;
    add(c);
    c = {};
    c.name = "Fork", c.kind = FormControlKind::Group, c.parent = "PageA", c.x = 146, c.y = 8,
    c.width = 150, c.height = 60, c.caption = "Fourche";
    add(c);
    // German takes Fork's place and size and starts hidden, matching Type's itemIndex 0.
    c.name = "German", c.caption = "Allemande", c.visible = false;
    add(c);
    c = {};
    c.name = "ForkPicture", c.kind = FormControlKind::Image, c.parent = "Fork", c.x = 8, c.y = 16,
    c.width = 40, c.height = 36, c.picture = "Image_meridien";
    add(c);
    c = {};
    c.name = "Flip", c.kind = FormControlKind::SpinEdit, c.parent = "German", c.x = 8, c.y = 20,
    c.width = 80, c.height = 21, c.value = 0, c.min = -60, c.max = 120, c.step = 15;
    add(c);
    c = {};
    c.name = "Number", c.kind = FormControlKind::NumberEdit, c.parent = "PageA", c.x = 8, c.y = 80,
    c.width = 80, c.height = 21, c.text = "10";
    add(c);
    c = {};
    c.name = "Result", c.kind = FormControlKind::Label, c.parent = "PageA", c.x = 100, c.y = 84,
    c.width = 60, c.height = 13, c.caption = "Résultat = ", c.bold = true, c.textColor = 0xFF0000;
    add(c);
    c = {};
    c.name = "Accel", c.kind = FormControlKind::ComboBox, c.parent = "PageA", c.x = 8, c.y = 110,
    c.width = 100, c.height = 21, c.items = {"douce", "modérée", "forte", "brusque"},
    c.itemIndex = 1, c.hint = "Accélération";
    add(c);
    c = {};
    c.name = "Log", c.kind = FormControlKind::CheckBox, c.parent = "PageB", c.x = 8, c.y = 8,
    c.width = 250, c.height = 17, c.caption = "Activer le fichier journal";
    add(c);
    c = {};
    c.name = "Eval", c.kind = FormControlKind::Button, c.parent = "PageB", c.x = 8, c.y = 40,
    c.width = 75, c.height = 25, c.caption = "&Evaluer";
    add(c);
    // Use copies Eval's size and row, moves right, and stays disabled until Eval is clicked.
    c.name = "Use", c.x = 90, c.caption = "&Utiliser", c.enabled = false;
    add(c);
    c = {};
    c.name = "Ok", c.kind = FormControlKind::Button, c.x = 160, c.y = 180, c.width = 75,
    c.height = 25, c.caption = "&OK", c.defaultButton = true;
    add(c);
    c.name = "Cancel", c.x = 240, c.caption = "&Annuler", c.defaultButton = false,
    c.cancelButton = true;
    add(c);
  }

  // An unknown name aborts the whole program rather than returning a reference to nothing.
  FormControl& Get(const std::string& name) {
    for (auto& c : controls_)
      if (c.name == name) return c;
    std::abort();
  }

  platform::FormLook Look() const override {
    // The id "fixture" is what WaitForm and FindForm look for in the robot.
    return {"fixture", "Réglages d'essai", 320, 212, false, false, true};
  }
  // Returns a copy of the table, so the caller sees a snapshot.
  std::vector<FormControl> Controls() const override { return controls_; }
  std::string ActivePage() const override { return page_; }
  void PageSelected(const std::string& page) override { page_ = page; }
  void TextTyped(const std::string& name, const std::string& text) override {
    // Only Number has a rule; text typed in any other field is ignored.
    if (name != "Number") return;
    bool number = true;
    // The empty text passes, because the loop never runs.
    for (char ch : text) number = number && ch >= '0' && ch <= '9';
    if (number) {
      Get(name).text = text;
      return;
    }
    // Refused: red while the box is up, then the text and colour as before.
    Get(name).text = text;
    Get(name).background = 0xFF4444;
    platform::SystemUi().Ask({"refused", "Entrée incorrecte !", platform::BoxKind::Error});
    Get(name).text = "10";
    Get(name).background = platform::kSystemColor;
    ++refusals;
  }
  void FocusLeft(const std::string& name) override { left.push_back(name); }
  void CheckSet(const std::string& name, bool checked) override {
    // Only checking asks a question, with Cancel as the default. Any answer but Ok leaves the box
    // unchecked. Unchecking asks nothing.
    if (checked && platform::SystemUi().Ask(
                       {"log_file", "Continuer ?", platform::BoxKind::Confirmation,
                        platform::BoxButtons::OkCancel, ModalResult::Cancel}) != ModalResult::Ok)
      checked = false;
    Get(name).checked = checked;
  }
  void ItemSelected(const std::string& name, int index) override {
    Get(name).itemIndex = index;
    // Type's index decides which of the two groups is visible: 0 shows Fork, 1 shows German.
    if (name == "Type") {
      Get("Fork").visible = index == 0;
      Get("German").visible = index == 1;
    }
  }
  void SpinSet(const std::string& name, int value) override {
    FormControl& spin = Get(name);
    // Clamped to the table's bounds, so a typed 500 becomes 120.
    spin.value = std::clamp(value, spin.min, spin.max);
  }
  void ButtonClicked(const std::string& name) override {
    // Every click is recorded, which lets the Escape scenario check that only Cancel was clicked.
    clicked.push_back(name);
    if (name == "Eval") {
      Get("Result").caption = "Résultat = 106.959000";
      Get("Use").enabled = true;
    }
    // Ok and Cancel set the result that RunModal returns.
    if (name == "Ok") result_ = ModalResult::Ok;
    if (name == "Cancel") result_ = ModalResult::Cancel;
  }

  std::string DialogId() const override { return "fixture"; }
  std::string Caption() const override { return Look().caption; }
  std::string Prompt() const override { return {}; }
  std::vector<platform::DialogChoice> Choices() const override { return {}; }
  int DefaultChoice() const override { return -1; }
  void Choose(int) override {}
  // The close box yields Cancel, which the first scenario checks after its WM_CLOSE.
  void CloseBox() override { result_ = ModalResult::Cancel; }
  ModalResult Result() const override { return result_; }

  // Public so the robot can read what the model received.
  int refusals = 0;
  std::vector<std::string> left;
  std::vector<std::string> clicked;

 private:
  std::vector<FormControl> controls_;
  std::string page_ = "PageA";
  // None until a button or the close box sets a result.
  ModalResult result_ = ModalResult::None;
};

// Exercises every control kind in a modal form, then checks what the model received through each
// one.
void FixtureScenario() {
  FixtureDialog dialog;
  ModalResult result = ModalResult::None;
  // The first lambda runs RunModal on the main thread. The second lambda is the robot.
  Scenario(
      "a form of every kind of control", [&] { result = platform::SystemUi().RunModal(dialog); },
      [&] {
        HWND form = test::WaitForm("fixture");
        Verdict(form != nullptr, "the modal form is shown");
        if (form == nullptr) return;
        CheckAgainstTable(form, dialog, "fixture");
        CheckRendering(form, "fixture");

        // Radio group: the model switches the groups.
        test::Click(test::RadioItem(form, "Type", 1));
        // Index 4 of the table is German.
        Verdict(ControlsOf(dialog)[4].visible && IsWindowVisible(NamedOne(form, "German")) &&
                    !IsWindowVisible(NamedOne(form, "Fork")),
                "radio item 1: the model shows the second group, the view follows");

        // Spin edit: arrows step by the model's step and stop at its bound.
        HWND arrows = NamedOne(form, "Flip", "msctls_updown32");
        HWND flip = NamedOne(form, "Flip", "Edit");
        // Ten steps of 15 from 0 would give 150, but the value stops at 120.
        for (int i = 0; i < 10; ++i) test::ClickArrow(arrows, true);
        Verdict(dialog.Get("Flip").value == 120 && test::TextOf(flip) == "120",
                "spin arrows: 10 steps of 15 stop at 120 (" + test::TextOf(flip) + ")");
        test::ClickArrow(arrows, false);
        // One step down from 120 gives 105.
        Verdict(dialog.Get("Flip").value == 105, "spin arrow down: 105");
        test::Focus(flip);
        test::TypeText(flip, "500");
        // A typed value reaches the model only when the focus leaves the edit.
        Verdict(dialog.Get("Flip").value == 105, "typing 500 (out of bounds) is not sent yet");
        test::Focus(NamedOne(form, "Number", "Edit"));
        Verdict(dialog.Get("Flip").value == 120 && test::TextOf(flip) == "120",
                "leaving the spin edit: the model holds 500 at 120, the edit shows it");

        // Number edit: a refused text, a red field during the box, the old text after it.
        HWND number = NamedOne(form, "Number", "Edit");
        // Posted, so the robot can go on while the refusal box is up.
        test::PostTypeText(number, "10a");
        HWND box = test::WaitMessageBox();
        Verdict(box != nullptr && test::MessageBoxText(box) == "Entrée incorrecte !",
                "a letter typed: the refusal box");
        Verdict(test::PaintedBackground(number) == 0xFF4444, "the field is red during the box");
        if (box != nullptr) test::PressBoxButton(box, IDOK);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr; });
        // The restore happens after Ask returns, so the robot waits up to 2 s for the text to
        // change back.
        test::WaitFor([&] { return test::TextOf(number) == "10"; }, 2000);
        Verdict(test::TextOf(number) == "10" && test::PaintedBackground(number) != 0xFF4444,
                "after the box: the text 10 again, the colour back");
        HWND focus = nullptr;
        test::WaitFor(
            [&] {
              // GetFocus answers only for the calling thread's input state, so it is read on the
              // main thread.
              test::OnMain([&] { focus = GetFocus(); });
              return focus == number;
            },
            2000);
        Verdict(focus == number, "after the box: the focus back in the field");
        test::TypeText(number, "42");
        // Only the "10a" typing was refused; "42" is all digits and is accepted.
        Verdict(dialog.Get("Number").text == "42" && dialog.refusals == 1, "digits accepted");
        test::Focus(NamedOne(form, "Accel", "ComboBox"));
        // Moving the focus to the combo box reports that it left Number.
        Verdict(!dialog.left.empty() && dialog.left.back() == "Number",
                "moving to another control: FocusLeft");

        test::SelectCombo(NamedOne(form, "Accel", "ComboBox"), 3);
        Verdict(dialog.Get("Accel").itemIndex == 3, "combo box: item 3 chosen");

        // Pages.
        test::SelectTab(test::TabControl(form), 1);
        // Tab 1 is PageB: the model's active page and the visible panel must change together.
        Verdict(dialog.ActivePage() == "PageB" && IsWindowVisible(NamedOne(form, "PageB")) &&
                    !IsWindowVisible(NamedOne(form, "PageA")),
                "second tab: the model's page, its panel shown");

        // A question from a check box: Cancel leaves it unchecked.
        test::PostClick(NamedOne(form, "Log", "Button"));
        box = test::WaitMessageBox();
        Verdict(box != nullptr && test::MessageBoxText(box) == "Continuer ?",
                "check box: the question");
        if (box != nullptr) test::PressBoxButton(box, IDCANCEL);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr; });
        // The robot waits for the model to uncheck the box after Cancel.
        test::WaitFor([&] { return !dialog.Get("Log").checked; }, 1000);
        HWND log = NamedOne(form, "Log", "Button");
        Verdict(!dialog.Get("Log").checked && SendMessageW(log, BM_GETCHECK, 0, 0) == BST_UNCHECKED,
                "Cancel: the box unchecked again");
        test::PostClick(log);
        box = test::WaitMessageBox();
        if (box != nullptr) test::PressBoxButton(box, IDOK);
        // With OK, CheckSet keeps the check, which the view then shows.
        test::WaitFor([&] { return dialog.Get("Log").checked; }, 2000);
        Verdict(SendMessageW(log, BM_GETCHECK, 0, 0) == BST_CHECKED, "OK: the box stays checked");

        // A button whose rule changes a label and enables another button.
        HWND use = NamedOne(form, "Use", "Button");
        Verdict(!IsWindowEnabled(use), "Utiliser disabled at first");
        test::Click(NamedOne(form, "Eval", "Button"));
        // Clicking Eval changes the label and enables Use.
        Verdict(IsWindowEnabled(use) &&
                    test::TextOf(NamedOne(form, "Result", "Static")) == "Résultat = 106.959000",
                "Evaluer: the label's text and Utiliser enabled");

        // The close box goes to the model, which closes the form.
        test::OnMain([&] { SendMessageW(form, WM_CLOSE, 0, 0); });
        test::WaitFor([&] { return test::FindForm("fixture") == nullptr; });
        Verdict(test::FindForm("fixture") == nullptr, "the close box: the model closes the form");
      });
  Verdict(result == ModalResult::Cancel, "RunModal returns the model's result, Cancel");

  // A fresh dialog, so clicked starts empty and must end as exactly {"Cancel"}.
  FixtureDialog again;
  Scenario(
      "Escape presses the cancel button", [&] { result = platform::SystemUi().RunModal(again); },
      [&] {
        HWND form = test::WaitForm("fixture");
        if (form == nullptr) return;
        test::Focus(NamedOne(form, "Number", "Edit"));
        test::PressKey(form, VK_ESCAPE);
        test::WaitFor([&] { return test::FindForm("fixture") == nullptr; });
      });
  Verdict(result == ModalResult::Cancel && again.clicked == std::vector<std::string>{"Cancel"},
          "Escape: the cancel button clicked, the form closed");
}

void WaitBoxScenario() {
  // Owned on the main thread and reset after the robot is done. The window is checked to disappear
  // with it.
  std::unique_ptr<platform::WaitBoxWindow> box;
  Scenario(
      "the wait box",
      [&] {
        // A title and an empty status line, which Update fills below.
        box = platform::SystemUi().ShowWaitBox({"Lecture des versions de ZELT32...", ""});
        PumpUntilRobotDone();
        box.reset();
      },
      [&] {
        HWND window = test::WaitForm("wait_box");
        Verdict(window != nullptr, "the wait box is shown");
        if (window == nullptr) return;
        RECT r, inside;
        GetWindowRect(window, &r);
        GetClientRect(window, &inside);
        const int centreX = GetSystemMetrics(SM_CXSCREEN) / 2;
        // WS_CAPTION includes WS_BORDER and WS_DLGFRAME, so the masked style equalling WS_BORDER
        // alone means a thin frame without a title bar. Centring is checked horizontally only,
        // within 1 pixel.
        Verdict(inside.right == 297 && inside.bottom == 65 &&
                    std::abs((r.left + r.right) / 2 - centreX) <= 1 &&
                    (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 &&
                    (GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_BORDER)) == WS_BORDER,
                "a thin frame and no title bar, always on top, client area 297 x 65, centred");
        // Update runs on the main thread, which owns the window.
        test::OnMain([&] { box->Update({"Lecture des versions de ZELT32...", "Axe Delta"}); });
        // The status line is the first Static inside the window's first child.
        HWND status = FindWindowExW(FindWindowExW(window, nullptr, nullptr, nullptr), nullptr,
                                    L"Static", nullptr);
        const RECT s = status != nullptr ? test::RectInParent(status) : RECT{};
        Verdict(
            status != nullptr && test::TextOf(status) == "Axe Delta" && s.left == 10 && s.top == 44,
            "Update: the status line at (10, 44) shows the new text");
        CheckRendering(window, "wait box", "wait-box");
      });
  Verdict(test::FindForm("wait_box") == nullptr, "the wait box goes with its object");
}

void FileDialogScenario() {
  using namespace std::string_literals;
  // The s suffix makes wide strings that keep the embedded NULs, so the comparison covers every
  // separator and the double NUL at the end.
  Verdict(platform::views::DialogFilter("INI|*.INI") == L"INI\0*.INI\0\0"s &&
              platform::views::DialogFilter("INI|*.INI|Tous|*.*") == L"INI\0*.INI\0Tous\0*.*\0\0"s,
          "file dialog filter: description and pattern pairs, double NUL at the end");
  std::optional<std::string> chosen;
  Scenario(
      "the save file dialog",
      [&] {
        chosen = platform::SystemUi().ChooseFile({"parameter_save_file", true, "INI|*.INI", "ini"});
      },
      [&] {
        // The file dialog is looked for with a 10 s limit.
        HWND box = test::WaitMessageBox(10000);
        Verdict(box != nullptr, "the save dialog is shown");
        if (box == nullptr) return;
        // The explorer-style dialog's file name box is cmb13 (or edt1 in older ones).
        HWND name = GetDlgItem(box, 0x47c);
        if (name == nullptr) name = GetDlgItem(box, 0x480);
        test::TypeText(name, "C:\\essai_parametres");
        test::PressBoxButton(box, IDOK);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr; }, 10000);
      });
  // "essai_parametres.ini" is 20 characters long, so a size above 20 also requires some folder
  // part before it.
  Verdict(chosen && chosen->size() > 20 &&
              chosen->substr(chosen->size() - 20) == "essai_parametres.ini",
          "the path chosen, with the default extension: " + chosen.value_or("(none)"));
  Scenario(
      "the open file dialog cancelled",
      [&] {
        chosen = platform::SystemUi().ChooseFile({"pec_file", false, "INI|*.INI", "ini"});
      },
      [&] {
        HWND box = test::WaitMessageBox(10000);
        if (box != nullptr) test::PressBoxButton(box, IDCANCEL);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr; }, 10000);
      });
  // Cancelling leaves the optional empty.
  Verdict(!chosen, "cancelled: no path");
}

// ----- the driver's own windows

using test::RadioItem;

// Selects the tab of `page` and waits for the model to show it.
void ShowPage(HWND form, const platform::FormModel& model, int index, const std::string& page) {
  // Selects the tab, then reads the model's active page on the main thread and checks that the
  // page's panel is visible.
  test::SelectTab(test::TabControl(form), index);
  std::string active;
  test::OnMain([&] { active = model.ActivePage(); });
  Verdict(active == page && IsWindowVisible(NamedOne(form, page, "Zelt32Panel")),
          "tab " + std::to_string(index) + ": page " + page + " shown");
}

// The store of a user's machine after a season of use: a German mount whose tube is east of
// the pier, its rates and site, a fixed port. The key as it was is kept aside meanwhile.
class RealisticStore {
 public:
  // Copies an existing ZELT32 key aside and deletes it, so the setup dialog reads only the values
  // written below. The destructor brings the copy back.
  RealisticStore() {
    HKEY saved = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &saved) == ERROR_SUCCESS) {
      HKEY aside = nullptr;
      RegCreateKeyExW(HKEY_CURRENT_USER, kAside, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &aside,
                      nullptr);
      // The key is restored later only when this copy succeeded.
      kept_ = RegCopyTreeW(saved, nullptr, aside) == ERROR_SUCCESS;
      RegCloseKey(aside);
      RegCloseKey(saved);
      RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    }
    auto store = platform::UserSettingsStore().Open();
    // An hour angle of one minute of time is 2π/1440 = π/720 rad, so 90 * minute is π/8.
    const double minute = kPi / 720, degree = kPi / 180;
    store->WriteBool("FindAutoPort", false);
    store->WriteInteger("Port", kPort);
    store->WriteBool("Monture_Allemande", true);
    store->WriteBool("TelescopeZenithOuest", false);
    store->WriteBool("Passage_Interdit", false);
    store->WriteBool("Retournement_Autorise", true);
    store->WriteInteger("Resol_AD", 4608000);
    store->WriteInteger("Resol_DEC", 4608000);
    store->WriteFloat("ReducAlpha", 360);
    store->WriteFloat("ReducDelta", 360);
    const std::pair<const char*, double> rates[] = {
        {"V_Guidage_AD", 53.479}, {"V_Guidage_DEC", 26.74},
        {"V_Corr_P_AD", 80.22},   {"V_Corr_P_DEC", 26.74},
        {"V_Corr_M_AD", 26.74},   {"V_Corr_M_DEC", 26.74},
        {"V_Point_L_AD", 2560},   {"V_Point_L_DEC", 2560},
        {"V_Point_R_AD", 51200},  {"V_Point_R_DEC", 51200},
        {"Backlash", 12},         {"Altitude", 412},
        {"Latitude", kLatitude},  {"Longitude", -2.3486 * degree}};
    for (const auto& [name, value] : rates) store->WriteFloat(name, value);
    store->WriteInteger("Accel_AD", 1);
    store->WriteInteger("Accel_DEC", 2);
    store->WriteBool("DIR_DEC", true);
    store->WriteBool("Backlash_Activated", true);
    store->WriteInteger("Backlash_Delta_Mode", 1);
    store->WriteInteger("Backlash_Pause", 1000);
    store->WriteFloat("Angle_horaire_critique_Ouest", 90 * minute);
    store->WriteFloat("Angle_horaire_critique_Est", -30 * minute);
    store->WriteFloat("Angle_horaire_Retournement", 15 * minute);
    store->WriteFloat("Rayon_minimal", 10 * degree);
    store->WriteFloat("Declinaison_Critique_Ouest", 80 * degree);
    store->WriteFloat("Declinaison_Critique_Est", -20 * degree);
    store->WriteBool("King_Activated", true);
    store->WriteBool("PEC_Activated", false);
    store->WriteInteger("TimeOutMs_ConnectionsWrite", 1000);
    store->WriteInteger("TimeOutMs_ConnectionsRead", 3000);
  }
  // Always removes the key written here, then copies the kept one back and drops the copy set
  // aside.
  ~RealisticStore() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    if (!kept_) return;
    HKEY aside = nullptr, restored = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAside, 0, KEY_READ, &aside) == ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &restored,
                        nullptr) == ERROR_SUCCESS)
      RegCopyTreeW(aside, nullptr, restored);
    if (restored != nullptr) RegCloseKey(restored);
    if (aside != nullptr) RegCloseKey(aside);
    RegDeleteTreeW(HKEY_CURRENT_USER, kAside);
  }
  // Not copyable, because two copies would each restore and delete the same keys.
  RealisticStore(const RealisticStore&) = delete;
  RealisticStore& operator=(const RealisticStore&) = delete;

  static constexpr int kPort = 7;                 // no such port: the version reading fails
  static constexpr double kLatitude = 0.8000733;  // 45° 50' N

 private:
  static constexpr wchar_t kKey[] = L"SOFTWARE\\ZELT32";
  static constexpr wchar_t kAside[] = L"SOFTWARE\\ZELT32.form_views";
  static constexpr double kPi = 3.14159265358979323846;
  bool kept_ = false;
};

// The setup dialog as a user meets it: through the configuration entry, loaded from the store.
void SetupScenario() {
  RealisticStore realistic;
  // The driver state is built over the same user settings store that RealisticStore fills.
  DriverState state(SystemSeams(platform::UserSettingsStore()));
  state.settings.Latitude = RealisticStore::kLatitude;  // the site the host gave at connection
  // The configuration entry works through the driver state's parts, passed here together.
  connection::ConfigurationPlaces places{state.ui,
                                         state.link.exchange(),
                                         state.waiter,
                                         state.settingsStore,
                                         state.documentsFolder,
                                         "4.5.1.2",
                                         state.log,
                                         state.settings,
                                         state.link.settings(),
                                         state.position,
                                         state.park};
  std::vector<std::string> boxes;  // the messages answered before the dialog
  Scenario(
      "the setup dialog through the configuration entry",
      [&] { connection::EnterConfiguration(places); },
      [&] {
        // The fixed port does not answer: the entry says so, then shows the dialog.
        HWND form = nullptr;
        // Answers any message box that comes up while waiting, for up to 20 s, until the setup
        // dialog appears.
        test::WaitFor(
            [&] {
              if (HWND box = test::FindMessageBox()) {
                boxes.push_back(test::MessageBoxText(box));
                test::PressBoxButton(box, IDOK);
                // Waits until this box is gone, before looking for the dialog or the next box.
                test::WaitFor([&] { return test::FindMessageBox() != box; }, 2000);
              }
              form = test::FindForm(config::SetupDialog::kDialogId);
              return form != nullptr;
            },
            20000);
        Verdict(form != nullptr, "the setup dialog is shown");
        if (form == nullptr) return;
        std::string said;
        for (const std::string& text : boxes) said += " '" + text + "'";
        // Exactly one box must have come up, and it must name port 7.
        Verdict(boxes.size() == 1 &&
                    boxes[0].find(std::to_string(RealisticStore::kPort)) != std::string::npos,
                "before it, the silent fixed port is told:" + said);
        const config::SetupDialog* shown = nullptr;
        // The model is found on the main thread by matching the live views' windows. dynamic_cast
        // gives null if the model is some other dialog.
        test::OnMain([&] {
          for (const platform::views::FormView* view : platform::views::FormView::Live())
            if (view->Window() == form)
              shown = dynamic_cast<const config::SetupDialog*>(&view->Model());
        });
        Verdict(shown != nullptr, "the dialog's model is known");
        if (shown == nullptr) return;
        const config::SetupDialog& dialog = *shown;
        CheckAgainstTable(form, dialog, "setup");
        Verdict(test::TextOf(NamedOne(form, "Edit_V_Guidage_AD", "Edit")) == "53.479" &&
                    test::TextOf(NamedOne(form, "Edit_Resol_AD", "Edit")) == "4608000",
                "the Paramètres page shows the stored rates");
        CheckRendering(form, "setup, Paramètres", "setup-parametres");

        // German mount, tube east: its group, the tube east of the pier, the northern foot.
        ShowPage(form, dialog, 1, "TabSheetPointage");
        Verdict(IsWindowVisible(NamedOne(form, "GroupBoxMontureAllemande", "Zelt32Panel")) &&
                    !IsWindowVisible(NamedOne(form, "GroupBoxMontureFourche", "Zelt32Panel")),
                "German mount: its group shown, the fork's hidden");
        Verdict(IsWindowVisible(NamedOne(form, "Image_Zenith_Est", "Static")) &&
                    IsWindowVisible(NamedOne(form, "LabelTubeEst", "Static")) &&
                    !IsWindowVisible(NamedOne(form, "Image_Zenith_Ouest", "Static")) &&
                    IsWindowVisible(NamedOne(form, "Image_Pied", "Static")),
                "tube east: its picture and label, the northern foot");
        CheckAgainstTable(form, dialog, "setup, German");
        CheckRendering(form, "setup, Pointage (German)", "setup-pointage-allemande");

        // The fork mount: its group replaces the German one.
        ShowPage(form, dialog, 0, "TabSheetParametres");
        // The mount type is switched on the Paramètres page, then the Pointage page is shown again
        // to see the result.
        test::Click(RadioItem(form, "RadioGroupTypeMonture", 0));
        ShowPage(form, dialog, 1, "TabSheetPointage");
        Verdict(IsWindowVisible(NamedOne(form, "GroupBoxMontureFourche", "Zelt32Panel")) &&
                    !IsWindowVisible(NamedOne(form, "GroupBoxMontureAllemande", "Zelt32Panel")),
                "fork mount: its group shown, the German one hidden");
        CheckRendering(form, "setup, Pointage (fork)", "setup-pointage-fourche");
        ShowPage(form, dialog, 0, "TabSheetParametres");
        // Switches back to the German mount, whose group holds the spin edits checked next.
        test::Click(RadioItem(form, "RadioGroupTypeMonture", 1));
        ShowPage(form, dialog, 1, "TabSheetPointage");

        // The critical hour angles bound the flip hour angle.
        HWND east = NamedOne(form, "SpinEdit_Angle_horaire_critique_Est", "Edit");
        HWND west = NamedOne(form, "SpinEdit_Angle_horaire_critique_Ouest", "Edit");
        HWND flip = NamedOne(form, "SpinEdit_Angle_horaire_Retournement", "Edit");
        HWND flipArrows = NamedOne(form, "SpinEdit_Angle_horaire_Retournement", "msctls_updown32");
        // Each focus change commits the value typed before it. The final focus on east commits
        // west at 30 while flip is at 90.
        test::Focus(east);
        test::TypeText(east, "-60");
        test::Focus(west);
        test::TypeText(west, "120");
        test::Focus(flip);
        test::TypeText(flip, "90");
        test::Focus(west);
        test::TypeText(west, "30");
        test::Focus(east);
        Verdict(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement") == 30 &&
                    test::TextOf(flip) == "30",
                "critical West 30 with the flip angle at 90: the flip angle becomes 30 (" +
                    test::TextOf(flip) + ")");
        // The flip angle's upper bound is the critical West angle, 30.
        test::ClickArrow(flipArrows, true);
        Verdict(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement") == 30,
                "the flip angle's up arrow stops at 30");
        // Eight clicks down; the value must stop at the critical East angle.
        for (int i = 0; i < 8; ++i) test::ClickArrow(flipArrows, false);
        Verdict(dialog.SpinValue("SpinEdit_Angle_horaire_Retournement") == -60 &&
                    test::TextOf(flip) == "-60",
                "its down arrow stops at the critical East angle, -60");
        int low = 0, high = 0;
        test::OnMain([&] {
          // UDM_GETRANGE32 fills the two ints through the pointers. It is sent on the main thread,
          // which owns the window.
          SendMessageW(flipArrows, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                       reinterpret_cast<LPARAM>(&high));
        });
        Verdict(low == -60 && high == 30, "the arrows' range follows: -60 to 30");

        ShowPage(form, dialog, 2, "TabSheetAide");
        CheckRendering(form, "setup, Aide", "setup-aide");

        // The calculator.
        ShowPage(form, dialog, 3, "TabSheetCalcul");
        HWND use = NamedOne(form, "Button_Utiliser", "Button");
        Verdict(use != nullptr && !IsWindowEnabled(use), "Utiliser disabled at first");
        test::Click(NamedOne(form, "Button_Evaluer", "Button"));
        const std::string resolution = test::TextOf(NamedOne(form, "LabelResolAlpha", "Static"));
        Verdict(resolution.find("9216000") != std::string::npos && IsWindowEnabled(use),
                "Evaluer: '" + resolution + "', Utiliser enabled");
        CheckRendering(form, "setup, Calcul", "setup-calcul");
        // Actuel reads the speed fields; one it cannot read is refused in a box.
        test::PostClick(NamedOne(form, "Button_Actuel", "Button"));
        // A refusal box may or may not come up. It is waited for at most 1 s and answered if it
        // appears.
        if (HWND refusal = test::WaitMessageBox(1000)) test::PressBoxButton(refusal, IDOK);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr && !IsWindowEnabled(use); },
                      2000);
        Verdict(!IsWindowEnabled(use), "Actuel: Utiliser disabled again");

        // A numeric field refuses a letter: the box, the red field, the old text.
        ShowPage(form, dialog, 4, "TabSheetCoordonnees");
        HWND degrees = NamedOne(form, "NbreEditLongDeg", "Edit");
        const std::string before = test::TextOf(degrees);
        test::Focus(degrees);
        // The stored text with a letter appended.
        test::PostTypeText(degrees, before + "a");
        HWND box = test::WaitMessageBox();
        Verdict(box != nullptr && test::MessageBoxText(box) ==
                                      "Entrée incorrecte (caractères A-Z, ou a-z sont interdits) !",
                "a letter in a numeric field: the refusal box");
        Verdict(test::PaintedBackground(degrees) == 0xFF4444, "the field is red during the box");
        if (box != nullptr) test::PressBoxButton(box, IDOK);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr; });
        test::WaitFor([&] { return test::TextOf(degrees) == before; }, 2000);
        Verdict(test::TextOf(degrees) == before && test::PaintedBackground(degrees) != 0xFF4444,
                "after the box: the text as before ('" + before + "'), the colour back");
        CheckRendering(form, "setup, Coordonnées", "setup-coordonnees");

        // Each row gives the tab index as text for atoi, the page name and the picture name.
        const char* pages[][3] = {{"5", "TabSheetJeux", "setup-jeux"},
                                  {"6", "TabSheetPortCOM", "setup-port"},
                                  {"7", "TabSheetKingPEC", "setup-king-pec"}};
        for (const auto& page : pages) {
          ShowPage(form, dialog, std::atoi(page[0]), page[1]);
          CheckRendering(form, std::string("setup, ") + page[1], page[2]);
        }

        // The log question: Cancel leaves the box unchecked, OK keeps it.
        HWND log = NamedOne(form, "CheckBoxLogFile", "Button");
        test::PostClick(log);
        box = test::WaitMessageBox();
        Verdict(
            box != nullptr && test::MessageBoxText(box) == config::SetupDialog::kLogQuestionText,
            "checking the log file: the question");
        if (box != nullptr) test::PressBoxButton(box, IDCANCEL);
        test::WaitFor([&] { return test::FindMessageBox() == nullptr; });
        test::WaitFor([&] { return SendMessageW(log, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 2000);
        Verdict(!dialog.Checked("CheckBoxLogFile") &&
                    SendMessageW(log, BM_GETCHECK, 0, 0) == BST_UNCHECKED,
                "Cancel: the log file box unchecked again");

        // The click that closes the dialog. The store checks after the scenario expect it to store
        // the values.
        test::Click(NamedOne(form, "Button1", "Button"));
        test::WaitFor([&] { return test::FindForm(config::SetupDialog::kDialogId) == nullptr; });
      });
  // OK stored what the dialog showed.
  const auto store = platform::UserSettingsStore().Open();
  // RealisticStore is still alive here, so the values read back come from this run and not from
  // the key that was set aside.
  Verdict(store->ReadBool("Monture_Allemande") && store->ReadInteger("Resol_AD") == 4608000 &&
              state.settings.Monture_Allemande,
          "&OK stores the dialog's values in the store and the driver's memory");
}

void ConsoleScenario() {
  diag::Console console;
  // Create comes before Model() is used.
  console.Create();
  console.Model()->Show();
  // Connected and tracking at the sidereal rate, King's rate on.
  diag::InfosConsoleVar values{};
  values.measuredAlphaRate = 53.47912;
  values.controllerRate = 53.47900;
  values.computedRate = 53.49127;
  values.measuredDeltaRate = 0;
  values.alphaCounter = 12483371;
  values.deltaCounter = -2290114;
  values.hourAngleHours = -1;
  values.hourAngleMinutes = 42;
  values.hourAngleSeconds = 17.25;
  const diag::ConsoleFlags tracking{true, false, 53.479};
  // Counters for the form's callbacks, checked in the robot.
  int closed = 0, activations = 0, updates = 0;
  motion::ConsoleForm::Actions actions;
  actions.closed = [&] { ++closed; };
  actions.activatePec = [&] { ++activations; };
  actions.update = [&] { ++updates; };
  motion::ConsoleForm model(console, actions);
  std::unique_ptr<platform::FormWindow> window;
  Scenario(
      "the console",
      [&] {
        // Values are set before ShowForm, so the first drawing already shows them.
        console.Model()->Update(values, tracking);
        window = platform::SystemUi().ShowForm(model);
        PumpUntilRobotDone();
        window.reset();
      },
      [&] {
        HWND form = test::WaitForm(motion::ConsoleForm::kFormId);
        Verdict(form != nullptr, "the console is shown");
        if (form == nullptr) return;
        Verdict((GetWindowLongW(form, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) ==
                    (WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
                "a tool window, always on top");
        CheckAgainstTable(form, model, "console");
        Verdict((GetWindowLongW(test::TabControl(form), GWL_STYLE) & TCS_BUTTONS) != 0,
                "the console's tabs are buttons");
        // The custom message is sent on the main thread and must call update exactly once.
        test::OnMain([&] { SendMessageW(form, WM_USER + 100, 0, 0); });
        Verdict(updates == 1, "WM_USER + 100: the console asked for its update");
        CheckRendering(form, "console, Infos", "console-infos");
        RECT before, after;
        GetClientRect(form, &before);
        ShowPage(form, model, 1, motion::ConsoleForm::kPecPage);
        GetClientRect(form, &after);
        // The client area is measured before and after switching to the PEC page.
        Verdict(after.bottom < before.bottom, "PEC Interne: the window gets lower (" +
                                                  std::to_string(before.bottom) + " -> " +
                                                  std::to_string(after.bottom) + ")");
        HWND activer = NamedOne(form, "ButtonActiverPEC", "Button");
        HWND effacer = NamedOne(form, "ButtonEffacerMem", "Button");
        Verdict(IsWindowEnabled(activer) && IsWindowEnabled(effacer) &&
                    test::TextOf(activer) == "Activer",
                "status byte 0: every PEC button enabled, Activer");
        CheckRendering(form, "console, PEC Interne", "console-pec");
        test::Click(activer);
        Verdict(activations == 1, "Activer: the activation asked once");
        values.statusByte = 2;
        test::OnMain([&] {
          // Empty flags are passed with the new status byte, then Refresh redraws the form from
          // the model.
          console.Model()->Update(values, {});
          window->Refresh();
        });
        Verdict(!IsWindowEnabled(activer) && !IsWindowEnabled(effacer) &&
                    test::TextOf(activer) == "Désactiver",
                "status byte 2: Désactiver, every PEC button disabled");
        values.statusByte = 1;
        test::OnMain([&] {
          console.Model()->Update(values, {});
          window->Refresh();
        });
        Verdict(IsWindowEnabled(activer) && !IsWindowEnabled(effacer),
                "status byte 1: Désactiver enabled, the others disabled");
        test::OnMain([&] { SendMessageW(form, WM_CLOSE, 0, 0); });
        // The close box hides the form and reports it once through closed.
        Verdict(closed == 1 && !IsWindowVisible(form), "the close box: hidden, the owner told");
      });
}

void FlipScenario(pointing::FlipColour colour) {
  const bool red = colour == pointing::FlipColour::Red;
  pointing::FlipDialog dialog(colour);
  Scenario(
      red ? "the red flip question" : "the green flip question",
      [&] { platform::SystemUi().RunModal(dialog); },
      [&] {
        HWND form = test::WaitForm(red ? "flip_red" : "flip_green");
        Verdict(form != nullptr, "the flip question is shown");
        if (form == nullptr) return;
        CheckAgainstTable(form, dialog, red ? "red flip" : "green flip");
        HWND headline = NamedOne(form, "LabelTitre", "Static");
        Verdict(test::TextOf(headline) == (red ? "Attention !" : "Prudence !") &&
                    test::PaintedTextColour(headline) == (red ? 0xFF0000u : 0x008000u),
                "the headline in its colour");
        CheckRendering(form, "flip question", red ? "flip-red" : "flip-green");
        if (red)
          test::PressKey(form, VK_RETURN);  // the default button, Renoncer
        else
          test::Click(NamedOne(form, "ButtonLeft", "Button"));
        test::WaitFor([&] { return test::FindForm(red ? "flip_red" : "flip_green") == nullptr; });
      });
  // Enter must give up on the red question, and Confirmer must go ahead on the green one.
  const pointing::FlipAnswer expected =
      red ? pointing::FlipAnswer::GiveUp : pointing::FlipAnswer::GoAhead;
  Verdict(dialog.Model().Answer() == expected,
          red ? "Enter: Renoncer, the default button: give up" : "Confirmer: go ahead");
}

void MountStateScenario() {
  config::MountStateDialog dialog(-0.6);
  ModalResult result = ModalResult::None;
  Scenario(
      "the mount-state question", [&] { result = platform::SystemUi().RunModal(dialog); },
      [&] {
        HWND form = test::WaitForm(config::MountStateDialog::kDialogId);
        Verdict(form != nullptr, "the mount-state question is shown");
        if (form == nullptr) return;
        test::Click(RadioItem(form, "RadioGroupEtatTelescope", 1));
        Verdict(IsWindowVisible(NamedOne(form, "LabelTubeOuest", "Static")) &&
                    !IsWindowVisible(NamedOne(form, "LabelTubeEst", "Static")) &&
                    IsWindowVisible(NamedOne(form, "Image_Zenith_Ouest", "Static")) &&
                    IsWindowVisible(NamedOne(form, "Image_Pied_HemisphereSud", "Static")),
                "Non retourné in the south: tube west, its label, the southern foot");
        CheckAgainstTable(form, dialog, "mount state");
        CheckRendering(form, "mount state", "mount-state");
        test::Click(NamedOne(form, "validation", "Button"));
      });
  // RunModal must return Ok, and the model must hold item 1.
  Verdict(result == ModalResult::Ok && dialog.ItemIndex() == 1, "OK with Non retourné");
}

void SearchScenario() {
  platform::Clock& clock = platform::SystemClock();
  // An empty folder for the log.
  Log log(clock, "");
  config::LinkSettings settings;
  // Silent ports (form_views.sh connects them to ptys that never answer): the probes, all at
  // once, listen for the read time-out, long enough that the window is still searching when the
  // checks below (slow on a busy machine) are done and the cancel is clicked; the cancel cuts
  // them.
  settings.readTimeoutMs = 30000;
  link::PortExchange exchange(platform::SystemSerialPorts(), clock, log, settings);
  bool cancelled = false;
  // Four ports are probed. cancelled is the flag that the window sets when the search is
  // cancelled.
  link::SearchWindow search(exchange, {"201", "202", "203", "204"}, 0, 100, cancelled);
  Scenario(
      "the port search window", [&] { search.Show(platform::SystemUi()); },
      [&] {
        HWND form = test::WaitForm(link::SearchWindow::kDialogId);
        Verdict(form != nullptr, "the search window is shown");
        if (form == nullptr) return;
        HWND info = NamedOne(form, "Panel_Info", "Zelt32Panel");
        // Waits until the info panel names the first port, so the search is under way before the
        // checks.
        test::WaitFor([&] {
          std::string text;
          test::OnMain([&] { text = search.InfoText(); });
          return text == "Recherche ZELT32 sur COM 201";
        });
        CheckAgainstTable(form, search, "search");
        CheckRendering(form, "search", "search");
        // The button is drawn over the frame that holds it.
        const test::Picture shot = test::Capture(form);
        HWND cancelButton = NamedOne(form, "Button_Cancel", "Button");
        RECT button;
        GetWindowRect(cancelButton, &button);
        RECT frame;
        GetWindowRect(form, &frame);
        const uint32_t face = GetSysColor(COLOR_BTNFACE);
        // GetSysColor returns 0x00BBGGRR; it is reordered to 0x00RRGGBB to match the shot's
        // pixels.
        const uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
        int lines = 0;  // pixels of the button's caption or edges in its middle row
        // The middle row of the button, 3 pixels inside each side edge, so the border's own lines
        // are not counted.
        const int row = (button.top + button.bottom) / 2 - frame.top;
        for (int x = button.left + 3 - frame.left;
             x < button.right - 3 - frame.left && row >= 0 && row < shot.height && x < shot.width;
             ++x)
          if (shot.pixels[static_cast<size_t>(row) * shot.width + x] != faceRgb) ++lines;
        Verdict(lines > 0, "the cancel button is drawn over its frame");
        HWND cancel = NamedOne(form, "Button_Cancel", "Button");
        // The cancel cuts the probes at once and the thread's end closes the window: the button
        // is read in the same errand as the click, before the modal loop can close it.
        std::string caption;
        bool enabled = true;
        test::OnMain([&] {
          // BM_CLICK is sent on the main thread, and the caption and enabled state are read in the
          // same call.
          SendMessageW(cancel, BM_CLICK, 0, 0);
          caption = test::TextOf(cancel);
          enabled = IsWindowEnabled(cancel) != FALSE;
        });
        Verdict(caption == "Patientez...." && !enabled, "Annuler: Patientez...., disabled");
        bool shownOrEnded = false;
        test::OnMain([&] {
          SendMessageW(form, WM_CLOSE, 0, 0);
          // Either the window is still shown or its search already ended with a result; both mean
          // WM_CLOSE did not cut the search short.
          shownOrEnded = IsWindowVisible(form) || search.Result() != ModalResult::None;
        });
        Verdict(shownOrEnded, "the close box does not end the window while its thread runs");
        (void)info;
        // WaitFor's answer is the verdict: the window must be gone within 5 s.
        Verdict(test::WaitFor([&] { return test::FindForm("port_search") == nullptr; }, 5000),
                "the window closes by itself after the current port");
      });
  // The flag was set and no controller was found on the four silent ports.
  Verdict(cancelled && !search.ControllerFound(), "cancelled, nothing found");
}

// Scenarios run one after another, because they share the done flag and the single robot slot.
void RunScenarios() {
  FixtureScenario();
  WaitBoxScenario();
  FileDialogScenario();
  SetupScenario();
  ConsoleScenario();
  FlipScenario(pointing::FlipColour::Red);
  FlipScenario(pointing::FlipColour::Green);
  MountStateScenario();
  SearchScenario();
}

}  // namespace

int main(int argc, char** argv) {
  // --screens needs a following argument; if it is given more than once, the last one wins.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--screens") screens = argv[i + 1];
  // Runs before any scenario starts a robot.
  test::InitRobot();
  // The title bars' symbols (the close box's cross) are drawn with this font.
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(wanted.lfFaceName, L"Marlett");
  bool marlett = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        // Returns 0 to stop at the first family found, once the flag is set.
        return 0;
      },
      reinterpret_cast<LPARAM>(&marlett), 0);
  ReleaseDC(nullptr, screen);
  Verdict(marlett, "the title-bar symbol font Marlett is installed");
  RunScenarios();
  std::cout << (failures == 0 ? "form views: all checks passed" : "form views: FAILURES")
            << std::endl;
  // Exits 1 if any verdict failed, including the font check.
  return failures == 0 ? 0 : 1;
}
