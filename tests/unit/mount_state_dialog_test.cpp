/*
 * Tests the dialog that asks which side of the pier the tube is on. The latitude picks the foot
 * picture and the selected item picks the zenith picture and the one tube label shown. AskTubeWest
 * runs the dialog modally through ScriptedUi and returns the side the dialog holds when it closes,
 * whether someone answered, nobody did, or the close box was used.
 */
#include "setup/mount_state_dialog.h"

#include <gtest/gtest.h>

#include "support/scripted_ui.h"

namespace zelt::config {
namespace {

using Picture = MountStateDialog::Picture;
using Pictures = std::vector<Picture>;

// A latitude of zero or below shows the southern foot. Item 1 shows the west zenith picture and
// west label, and item 0 shows the east ones.
TEST(MountStateDialogTest, PicturesFollowTheHemisphereAndTheSelectedSide) {
  struct Case {
    double latitude;
    int item;
    Pictures shown;
    bool westLabel;
  };
  const Case cases[] = {
      {-0.6, 1, {Picture::Image_Zenith_Ouest, Picture::Image_Pied_HemisphereSud}, true},
      {-0.6, 0, {Picture::Image_Zenith_Est, Picture::Image_Pied_HemisphereSud}, false},
      {0.8, 1, {Picture::Image_Zenith_Ouest, Picture::Image_Pied}, true},
      {0.8, 0, {Picture::Image_Zenith_Est, Picture::Image_Pied}, false},
      {0.0, 0, {Picture::Image_Zenith_Est, Picture::Image_Pied_HemisphereSud}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.latitude << " item " << c.item);
    // A new dialog for each case, so no earlier selection carries over into the pictures.
    MountStateDialog dialog(c.latitude);
    dialog.SetItemIndex(c.item);
    EXPECT_EQ(dialog.VisiblePictures(), c.shown);
    EXPECT_EQ(dialog.LabelTubeOuestVisible(), c.westLabel);
    EXPECT_EQ(dialog.LabelTubeEstVisible(), !c.westLabel);
  }
}

// A new dialog holds kFlipped but shows only the northern foot and neither label until an item is
// set.
TEST(MountStateDialogTest, CreatedWithTheFlippedItemAndOnlyTheNorthernFoot) {
  MountStateDialog dialog(0.8);
  EXPECT_EQ(dialog.ItemIndex(), MountStateDialog::kFlipped);
  EXPECT_EQ(dialog.VisiblePictures(), Pictures{Picture::Image_Pied});
  EXPECT_FALSE(dialog.LabelTubeEstVisible());
  EXPECT_FALSE(dialog.LabelTubeOuestVisible());
  EXPECT_EQ(dialog.Caption(), "Monture « allemande »");
  // Selecting the item already selected still shows its label.
  dialog.SetItemIndex(MountStateDialog::kFlipped);
  EXPECT_TRUE(dialog.LabelTubeEstVisible());
}

// With no answer the stored side comes back. "east" and "west" override it, and any other word,
// such as "ok", keeps it. At latitude -0.6 the dialog always ends Ok.
TEST(MountStateDialogTest, TheStartUpQuestionReturnsTheSideTheDialogHolds) {
  struct Case {
    const char* answer;  // nullptr: nobody answers
    bool storedWest;
    bool west;
  };
  const Case cases[] = {
      {nullptr, true, true}, {nullptr, false, false}, {"east", true, false},
      {"west", false, true}, {"ok", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "default");
    test::ScriptedUi ui;
    if (c.answer) ui.Answer("mount_state", c.answer);
    EXPECT_EQ(AskTubeWest(ui, -0.6, c.storedWest), c.west);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].result, platform::ModalResult::Ok);
    // The preselection is shown with its label before anyone answers.
    EXPECT_EQ(ui.dialogs[0].prompts.front(),
              c.storedWest ? "État actuel du télescope : Non retourné (Tube à l'Ouest)"
                           : "État actuel du télescope : Retourné (Tube à l'Est)");
  }
}

// Closing with the close box ends as Cancel, yet the stored west side is still returned.
TEST(MountStateDialogTest, TheCloseBoxKeepsTheSelection) {
  test::ScriptedUi ui;
  ui.whileModal = [](platform::ModalDialog& dialog) { dialog.CloseBox(); };
  EXPECT_TRUE(AskTubeWest(ui, 0.8, true));
  EXPECT_EQ(ui.dialogs[0].result, platform::ModalResult::Cancel);
}

}  // namespace
}  // namespace zelt::config
