// The setup dialog's positions: every control inside its parent, no two siblings on each other
// (but the pairs that take turns at one place), and room enough for every text, estimated at
// 6 pixels a character of the dialog font (7 in bold), 13 pixels a line, 17 a check box or radio
// item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "common/utf16.h"
#include "config/setup_dialog.h"
#include "support/scripted_ui.h"

namespace zelt::config {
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
};

bool TakeTurns(const std::string& a, const std::string& b) {
  return kTakeTurns.count({a, b}) > 0 || kTakeTurns.count({b, a}) > 0;
}

int Characters(const std::string& text) {
  std::string shown;
  for (char ch : text)
    if (ch != '&') shown += ch;
  return static_cast<int>(Utf16FromUtf8(shown).size());
}

int TextWidth(const std::string& text, bool bold) {
  return Characters(text) * (bold ? 7 : 6);
}

// Room for `text` in `width` pixels over `lines` lines; a wrapped line loses up to a word.
bool Fits(const std::string& text, bool bold, int width, int lines) {
  lines = std::max(lines, 1);
  return TextWidth(text, bold) <= width * lines - (lines - 1) * 60;
}

struct SetupDialogLayoutTest : ::testing::Test {
  test::ScriptedUi ui;
  TSetupTelescope dialog{ui, 0.8, "/docs"};
  std::vector<FormControl> controls = dialog.Controls();
  std::map<std::string, FormControl> byName;

  void SetUp() override {
    for (const FormControl& c : controls) byName[c.name] = c;
  }

  // The parent's client area, in the parent's coordinates.
  Rect Inside(const FormControl& c) {
    if (c.parent.empty() || c.kind == FormControlKind::Page)
      return {0, 0, TSetupTelescope::kClientWidth, TSetupTelescope::kClientHeight};
    const FormControl& parent = byName.at(c.parent);
    if (parent.kind == FormControlKind::Page) return {0, 0, kPageClientWidth, kPageClientHeight};
    return {2, 13, parent.width - 2, parent.height - 2};  // a group box: frame and caption
  }
};

TEST_F(SetupDialogLayoutTest, EveryControlLiesInsideItsParent) {
  for (const FormControl& c : controls) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.parent.empty() || byName.count(c.parent) > 0);
    EXPECT_GT(c.width, 0);
    EXPECT_GT(c.height, 0);
    const Rect r = Of(c), area = Inside(c);
    EXPECT_GE(r.left, area.left);
    EXPECT_GE(r.top, area.top);
    EXPECT_LE(r.right, area.right);
    EXPECT_LE(r.bottom, area.bottom);
  }
}

TEST_F(SetupDialogLayoutTest, SiblingsDoNotOverlapButThoseThatTakeTurns) {
  const Rect pages = {kPageControlBox.x, kPageControlBox.y,
                      kPageControlBox.x + kPageControlBox.width,
                      kPageControlBox.y + kPageControlBox.height};
  for (size_t i = 0; i < controls.size(); ++i) {
    const FormControl& a = controls[i];
    if (a.kind == FormControlKind::Page) continue;
    // The bottom strip stays below the page control.
    if (a.parent.empty()) {
      EXPECT_FALSE(Overlap(Of(a), pages)) << a.name;
    }
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const FormControl& b = controls[j];
      if (b.kind == FormControlKind::Page || a.parent != b.parent || TakeTurns(a.name, b.name))
        continue;
      EXPECT_FALSE(Overlap(Of(a), Of(b)))
          << a.name << " \"" << a.caption << "\" and " << b.name << " \"" << b.caption << "\"";
    }
  }
}

TEST_F(SetupDialogLayoutTest, EveryTextHasRoom) {
  for (const FormControl& c : controls) {
    SCOPED_TRACE(c.name + " \"" + c.caption + "\"");
    switch (c.kind) {
      case FormControlKind::Label:
        EXPECT_TRUE(Fits(c.caption, c.bold, c.width, c.height / 13));
        break;
      case FormControlKind::CheckBox:
        EXPECT_GE(c.height, 17);
        EXPECT_TRUE(Fits(c.caption, c.bold, c.width - 18, c.height / 13));
        break;
      case FormControlKind::Button:
        EXPECT_TRUE(Fits(c.caption, c.bold, c.width - 10, 1));
        break;
      case FormControlKind::Group:
        EXPECT_TRUE(Fits(c.caption, c.bold, c.width - 16, 1));
        break;
      case FormControlKind::ComboBox:
        for (const std::string& item : c.items) EXPECT_TRUE(Fits(item, false, c.width - 20, 1));
        break;
      case FormControlKind::RadioGroup: {
        EXPECT_TRUE(Fits(c.caption, c.bold, c.width - 16, 1));
        const int rows = (static_cast<int>(c.items.size()) + c.columns - 1) / c.columns;
        EXPECT_GE(c.height, (c.caption.empty() ? 6 : 14) + rows * 17 + 2);
        for (const std::string& item : c.items)
          EXPECT_TRUE(Fits(item, false, (c.width - 16) / c.columns - 18, 1)) << item;
        break;
      }
      default:
        break;
    }
  }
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
  EXPECT_EQ(look.clientHeight, 439);
  EXPECT_TRUE(look.centred);
}

}  // namespace
}  // namespace zelt::config
