// The windows' positions: every control inside its parent, no two siblings on each other (but
// the pairs that take turns at one place), and room enough for every text, estimated at 6
// pixels a character of the 8-point dialog font (7 in bold, in proportion for a larger font), 13
// pixels a line, 17 a check box or radio item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "common/utf16.h"
#include "console/console_control.h"
#include "host/driver_state.h"
#include "pointing/flip_dialog.h"
#include "setup/mount_state_dialog.h"
#include "setup/search_window.h"
#include "setup/setup_dialog.h"
#include "support/scripted_ui.h"
#include "support/test_driver.h"

namespace zelt {
namespace {

using platform::FormControl;
using platform::FormControlKind;

struct Rect {
  int left, top, right, bottom;
};

Rect Of(const FormControl& c) {
  return {c.x, c.y, c.x + c.width, c.y + c.height};
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Controls that take turns at one place: never shown together.
const std::set<std::pair<std::string, std::string>> kTakeTurns = {
    {"GroupBoxMontureFourche", "GroupBoxMontureAllemande"},
    {"GroupBox_aide_fourche", "GroupBox_aide_allemande1"},
    {"GroupBox_aide_fourche", "GroupBox_aide_allemande2"},
    {"Image_antimeridien", "Image_meridien"},
    {"LabelTubeEst", "LabelTubeOuest"},
    {"Image_Zenith_Est", "Image_Zenith_Ouest"},
    {"Image_Pied", "Image_Pied_HemisphereSud"},
    {"ComboBoxNumCOM", "NbreEditPortSerieForced"},
    {"PanelCadre", "Button_Cancel"},  // the search window's button sits in its frame
};

bool TakeTurns(const std::string& a, const std::string& b) {
  return kTakeTurns.count({a, b}) > 0 || kTakeTurns.count({b, a}) > 0;
}

// Width in sixths of a character: 6 a character, 3 for the narrow punctuation; '&' marks the
// underlined letter and takes no room.
int Characters6(const std::string& text) {
  int width = 0;
  for (char16_t ch : Utf16FromUtf8(text)) {
    if (ch == u'&') continue;
    width += std::u16string_view(u".,:;'!|").find(ch) == std::u16string_view::npos ? 6 : 3;
  }
  return width;
}

// Room for the control's `text` in `width` pixels over `lines` lines; a wrapped line loses up to
// a word.
bool Fits(const std::string& text, const FormControl& c, int width, int lines) {
  const int font = c.fontHeight > 0 ? c.fontHeight : 13;
  const int textWidth = Characters6(text) * (c.bold ? 7 : 6) / 6 * font / 13;
  lines = std::max(lines, 1);
  return textWidth <= width * lines - (lines - 1) * 60;
}

// A window's table as its view lays it out: pages fill the page control, whose display area is
// the page's size less the tabs and the frame.
struct Layout {
  platform::FormLook look;
  std::vector<FormControl> controls;
  int pageWidthLess = 0, pageHeightLess = 0;

  const FormControl* Named(const std::string& name) const {
    for (const FormControl& c : controls)
      if (c.name == name) return &c;
    return nullptr;
  }
  // The parent's client area, in the parent's coordinates.
  Rect Inside(const FormControl& c) const {
    if (c.parent.empty() || c.kind == FormControlKind::Page)
      return {0, 0, look.clientWidth, look.clientHeight};
    const FormControl& parent = *Named(c.parent);
    if (parent.kind == FormControlKind::Page)
      return {0, 0, parent.width - pageWidthLess, parent.height - pageHeightLess};
    return {2, 13, parent.width - 2, parent.height - 2};  // a group box: frame and caption
  }
};

Layout Of(const platform::FormModel& form, int pageWidthLess = 0, int pageHeightLess = 0) {
  return {form.Look(), form.Controls(), pageWidthLess, pageHeightLess};
}

// Only the shown page (a form whose page control changes size with its page).
Layout ShownPage(const platform::FormModel& form, int pageWidthLess, int pageHeightLess) {
  Layout all = Of(form, pageWidthLess, pageHeightLess);
  Layout shown = all;
  shown.controls.clear();
  const std::string page = form.ActivePage();
  for (const FormControl& c : all.controls) {
    const FormControl* top = &c;
    while (!top->parent.empty()) top = all.Named(top->parent);
    if (top->kind != FormControlKind::Page || top->name == page) shown.controls.push_back(c);
  }
  return shown;
}

void ExpectInsideParents(const Layout& layout) {
  for (const FormControl& c : layout.controls) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.parent.empty() || layout.Named(c.parent) != nullptr);
    EXPECT_GT(c.width, 0);
    EXPECT_GT(c.height, 0);
    const Rect r = Of(c), area = layout.Inside(c);
    EXPECT_GE(r.left, area.left);
    EXPECT_GE(r.top, area.top);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
  }
}

void ExpectNoOverlap(const Layout& layout) {
  const std::vector<FormControl>& controls = layout.controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    const FormControl& a = controls[i];
    if (a.kind == FormControlKind::Page) continue;
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const FormControl& b = controls[j];
      if (b.kind == FormControlKind::Page || a.parent != b.parent || TakeTurns(a.name, b.name))
        continue;
      EXPECT_FALSE(Overlap(Of(a), Of(b)))
          << a.name << " \"" << a.caption << "\" and " << b.name << " \"" << b.caption << "\"";
    }
  }
}

void ExpectRoomForTexts(const Layout& layout) {
  for (const FormControl& c : layout.controls) {
    SCOPED_TRACE(c.name + " \"" + c.caption + "\"");
    switch (c.kind) {
      case FormControlKind::Label:
        EXPECT_TRUE(Fits(c.caption, c, c.width, c.height / 13));
        break;
      case FormControlKind::Panel:
        EXPECT_TRUE(Fits(c.caption, c, c.width - 4, 1));
        break;
      case FormControlKind::CheckBox:
        EXPECT_GE(c.height, 17);
        EXPECT_TRUE(Fits(c.caption, c, c.width - 18, c.height / 13));
        break;
      case FormControlKind::Button:
        EXPECT_TRUE(Fits(c.caption, c, c.width - 8, 1));
        break;
      case FormControlKind::Group:
        EXPECT_TRUE(Fits(c.caption, c, c.width - 16, 1));
        break;
      case FormControlKind::ComboBox:
        for (const std::string& item : c.items) EXPECT_TRUE(Fits(item, c, c.width - 20, 1));
        break;
      case FormControlKind::RadioGroup: {
        EXPECT_TRUE(Fits(c.caption, c, c.width - 16, 1));
        const int rows = (static_cast<int>(c.items.size()) + c.columns - 1) / c.columns;
        EXPECT_GE(c.height, (c.caption.empty() ? 6 : 14) + rows * 17 + 2);
        for (const std::string& item : c.items)
          EXPECT_TRUE(Fits(item, c, (c.width - 16) / c.columns - 18, 1)) << item;
        break;
      }
      default:
        break;
    }
  }
}

using config::kGreenText;
using config::kPageControlBox;
using config::kRedText;
using config::SetupDialog;

struct SetupDialogLayoutTest : ::testing::Test {
  test::ScriptedUi ui;
  SetupDialog dialog{ui, 0.8, "/docs"};
  // The setup dialog's pages leave their children the display area below the tabs.
  Layout layout = Of(dialog, kPageControlBox.width - config::kPageClientWidth,
                     kPageControlBox.height - config::kPageClientHeight);
  std::vector<FormControl>& controls = layout.controls;
  std::map<std::string, FormControl> byName;

  void SetUp() override {
    for (const FormControl& c : controls) byName[c.name] = c;
  }
};

TEST_F(SetupDialogLayoutTest, EveryControlLiesInsideItsParent) {
  ExpectInsideParents(layout);
}

TEST_F(SetupDialogLayoutTest, SiblingsDoNotOverlapButThoseThatTakeTurns) {
  ExpectNoOverlap(layout);
  // The bottom strip stays below the page control.
  const Rect pages = {kPageControlBox.x, kPageControlBox.y,
                      kPageControlBox.x + kPageControlBox.width,
                      kPageControlBox.y + kPageControlBox.height};
  for (const FormControl& c : controls) {
    if (c.parent.empty() && c.kind != FormControlKind::Page) {
      EXPECT_FALSE(Overlap(Of(c), pages)) << c.name;
    }
  }
}

TEST_F(SetupDialogLayoutTest, EveryTextHasRoom) {
  ExpectRoomForTexts(layout);
}

TEST_F(SetupDialogLayoutTest, LooksAsTheDialogIsDrawn) {
  // Headings and notes in their colours, the port's drop-down at most one character, the flip
  // permission in two columns.
  EXPECT_EQ(byName.at("ComboBoxNumCOM").maxLength, 1);
  EXPECT_EQ(byName.at("RadioGroup_retournement").columns, 2);
  EXPECT_EQ(byName.at("GroupBox_Avertissement").textColor, kRedText);
  int boldRedHeadings = 0, greenNotes = 0;
  for (const FormControl& c : controls) {
    if (c.bold && c.textColor == kRedText) ++boldRedHeadings;
    if (c.textColor == kGreenText) ++greenNotes;
    if (c.caption == "Non" && c.kind == FormControlKind::Label) {
      EXPECT_TRUE(c.bold);
    }
    if (c.caption == "a priori") {
      EXPECT_TRUE(c.italic);
    }
  }
  EXPECT_EQ(boldRedHeadings, 6);
  EXPECT_EQ(greenNotes, 3);
  EXPECT_TRUE(byName.at("Button1").defaultButton);
  EXPECT_TRUE(byName.at("Button2").cancelButton);
  const platform::FormLook look = dialog.Look();
  EXPECT_EQ(look.id, "setup");
  EXPECT_EQ(look.clientWidth, 556);
  EXPECT_EQ(look.clientHeight, 461);  // 439 and a second row of tabs: all eight in sight
  EXPECT_TRUE(look.centred);
}

// The other windows, each in the state that shows most of its controls.
TEST(WindowLayouts, EveryWindowHoldsItsControlsWithRoomForTheirTexts) {
  test::TestDriver driver;
  DriverState& state = *driver.state;
  state.consoleWindow.Create();
  state.consoleTimer.Create();
  ASSERT_TRUE(state.consoleControl.Show());
  motion::ConsoleForm& console = state.consoleControl.Form();
  state.console.values.With([](diag::InfosConsoleVar& v) { v.statusNibble = 2; });
  state.consoleControl.Refresh();
  config::MountStateDialog mountState(0.8);
  pointing::FlipDialog red(pointing::FlipColour::Red), green(pointing::FlipColour::Green);
  bool cancelled = false;
  link::SearchWindow search(state.link.exchange(), {"3"}, 0, 100, cancelled);
  search.CancelClicked();  // the longer caption

  std::vector<std::pair<std::string, Layout>> windows = {
      {"console, Infos", ShownPage(console, 8, 30)},
      {"mount state", Of(mountState)},
      {"flip, red", Of(red)},
      {"flip, green", Of(green)},
      {"search", Of(search)}};
  console.PageSelected(motion::ConsoleForm::kPecPage);
  windows.push_back({"console, PEC Interne", ShownPage(console, 8, 30)});
  for (const auto& [what, layout] : windows) {
    SCOPED_TRACE(what);
    ExpectInsideParents(layout);
    ExpectNoOverlap(layout);
    ExpectRoomForTexts(layout);
  }
}

}  // namespace
}  // namespace zelt
