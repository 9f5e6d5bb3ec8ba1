/*
 * Tests NbreEdit, a text field whose checks depend on the kind given to SetTypeData. Kind 0 takes
 * any number text, kind 1 takes whole numbers, kind 2 takes finite decimals, and the cases show
 * other kinds check nothing. Refused typed text raises an error box through ScriptedUi and
 * restores the remembered text. On exit, kinds 1 and 2 replace an out-of-range value with the
 * bound it crossed, and equal bounds mean no range check.
 */
#include "setup/numeric_edit.h"

#include <gtest/gtest.h>

#include "support/scripted_ui.h"

namespace zelt::config {
namespace {

// The box text shown for every refused text in these cases, not only for letters.
constexpr const char* kRefused = "Entrée incorrecte (caractères A-Z, ou a-z sont interdits) !";

// One field's life: its kind and bounds, then steps: "=t" sets t from code, "+t" is the user
// changing the shown text to t, ">" the user leaving the field.
struct Case {
  const char* name;
  uint8_t kind;
  double min, max;
  std::vector<std::string> steps;
  std::string shown;               // the text at the end
  std::vector<std::string> boxes;  // the error boxes, in order
};

const Case kCases[] = {
    {"kind 0 restores the text set from code", 0, 0, 0, {"=10", "+10a"}, "10", {kRefused}},
    {"kind 0 does not remember typed text", 0, 0, 0, {"=10", "+12", "+12x"}, "10", {kRefused}},
    {"kind 1 remembers accepted typed text", 1, 0, 0, {"=5", "+7", "+7x"}, "7", {kRefused}},
    {"kind 0 accepts numbers, a lone minus and nothing",
     0,
     0,
     0,
     {"+3.5", "+-2", "+-", "+", "+1e3", "+542180454"},
     "542180454",
     {}},
    {"kind 0 refuses a comma separator", 0, 0, 0, {"=1", "+3,5"}, "1", {kRefused}},
    {"kind 0 refuses the decimal marker", 0, 0, 0, {"=1", "+12545.28778878"}, "1", {kRefused}},
    {"kind 1 refuses the whole marker", 1, 0, 0, {"=1", "+542180454"}, "1", {kRefused}},
    {"kind 1 refuses decimals", 1, 0, 0, {"=1", "+1.5"}, "1", {kRefused}},
    {"kind 1 too high",
     1,
     10,
     3000,
     {"+5000", ">"},
     "3000",
     {"Nombre trop élevé par rapport à : 3000"}},
    {"kind 1 too low", 1, 10, 3000, {"+5", ">"}, "10", {"Nombre trop faible par rapport à : 10"}},
    {"kind 1 lone minus reads as the marker",
     1,
     10,
     3000,
     {"+-", ">"},
     "3000",
     {"Nombre trop élevé par rapport à : 3000"}},
    {"kind 1 empty field is not checked", 1, 10, 3000, {"=5", "+", ">"}, "", {}},
    {"kind 1 bound rounds half to even",
     1,
     0,
     2.5,
     {"+7", ">"},
     "2",
     {"Nombre trop élevé par rapport à : 2"}},
    {"kind 1 bound rounds half to even, upwards",
     1,
     0,
     3.5,
     {"+7", ">"},
     "4",
     {"Nombre trop élevé par rapport à : 4"}},
    {"kind 2 too high",
     2,
     0,
     99.5,
     {"+120", ">"},
     "99.5",
     {"Nombre trop élevé par rapport à : 99.5"}},
    {"kind 2 too low",
     2,
     -0.25,
     99.5,
     {"+-3", ">"},
     "-0.25",
     {"Nombre trop faible par rapport à : -0.25"}},
    {"kind 2 text ending with a point is kept", 2, 0, 99.5, {"+12", "+12.", ">"}, "12.", {}},
    {"kind 2 lone minus is kept", 2, 0, 99.5, {"+-", ">"}, "-", {}},
    {"kind 2 refuses what is not a finite number",
     2,
     0,
     0,
     {"=1", "+1e", "+inf", "+nan"},
     "1",
     {kRefused, kRefused, kRefused}},
    {"kind 2 general form of the bound",
     2,
     0,
     0.1 + 0.2,
     {"+1", ">"},
     "0.3",
     {"Nombre trop élevé par rapport à : 0.3"}},
    {"equal bounds: no range, kind 1", 1, 0, 0, {"+5000", ">"}, "5000", {}},
    {"equal bounds: no range, kind 2", 2, 7, 7, {"+5000", ">"}, "5000", {}},
    {"other kinds check nothing", 5, 0, 10, {"+abc", ">"}, "abc", {}},
};

TEST(NumericEditTest, RulesOfEachKind) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    test::ScriptedUi ui;
    // A new ScriptedUi for each case, so ui.messages holds only this case's boxes.
    NbreEdit edit(ui);
    edit.SetTypeData(c.kind);
    edit.SetValMin(c.min);
    edit.SetValMax(c.max);
    for (const std::string& step : c.steps) {
      // Each step's first character picks the action, and the rest, possibly empty, is the text.
      if (step[0] == '=') edit.SetText(step.substr(1));
      if (step[0] == '+') edit.Edit(step.substr(1));
      if (step[0] == '>') edit.Exit();
    }
    EXPECT_EQ(edit.Text(), c.shown);
    EXPECT_EQ(ui.messages, c.boxes);
    // Every box is an error box with only an Ok button.
    for (const auto& asked : ui.asked) {
      EXPECT_EQ(asked.question.kind, platform::BoxKind::Error);
      EXPECT_EQ(asked.question.buttons, platform::BoxButtons::Ok);
    }
    // Whatever happened, the field is back to the window colour once each box is gone.
    EXPECT_EQ(edit.Color(), NbreEdit::kWindowColor);
  }
}

// The bound written on exit becomes the remembered text (Texte), so a later refusal restores 3000.
TEST(NumericEditTest, AFixedValueBecomesTheRememberedText) {
  test::ScriptedUi ui;
  NbreEdit edit(ui);
  edit.SetTypeData(NbreEdit::kWholeInRange);
  edit.SetValMin(10);
  edit.SetValMax(3000);
  edit.Edit("5000");
  edit.Exit();
  edit.Edit("50x");  // refused: back to the bound, not to 5000
  EXPECT_EQ(edit.Texte(), "3000");
  EXPECT_EQ(edit.Text(), "3000");
}

// The colour is read from inside each box: one box for "7x" and one for the too-high value on
// exit. The exit handler runs after the clamp and so sees 3000.
TEST(NumericEditTest, RedWhileTheBoxIsShownAndHandlersAfterTheChecks) {
  test::ScriptedUi ui;
  NbreEdit edit(ui);
  edit.SetTypeData(NbreEdit::kWholeInRange);
  edit.SetValMin(10);
  edit.SetValMax(3000);
  std::vector<uint32_t> colorsDuringBoxes;
  ui.onAsk = [&](const platform::MessageQuestion&) { colorsDuringBoxes.push_back(edit.Color()); };
  std::vector<std::string> changes, exits;
  edit.SetOnChange([&](NbreEdit& sender) { changes.push_back(sender.Text()); });
  edit.SetOnExit([&](NbreEdit& sender) { exits.push_back(sender.Text()); });

  edit.Edit("7");
  edit.Edit("7x");
  edit.Edit("5000");
  edit.Exit();
  EXPECT_EQ(colorsDuringBoxes,
            (std::vector<uint32_t>{NbreEdit::kRefusedColor, NbreEdit::kRefusedColor}));
  EXPECT_EQ(edit.Color(), NbreEdit::kWindowColor);
  // The refused text's restore is a change of its own, seen before the refused one ends.
  EXPECT_EQ(changes, (std::vector<std::string>{"7", "7", "7", "5000", "3000"}));
  EXPECT_EQ(exits, (std::vector<std::string>{"3000"}));
}

// A bad text set from code raises its box once and stays shown, with no restore that could trigger
// another check.
TEST(NumericEditTest, AnInvalidTextSetFromCodeIsRefusedOnceWithoutLooping) {
  test::ScriptedUi ui;
  NbreEdit edit(ui);
  edit.SetText("abc");
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(edit.Text(), "abc");
}

}  // namespace
}  // namespace zelt::config
