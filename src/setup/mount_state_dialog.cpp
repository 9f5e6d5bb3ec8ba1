/*
 * Models the mount-state question: it holds the selected radio item, whether each of the two tube
 * labels and four pictures is visible, and the modal result. SetItemIndex maps any item to one of
 * the two and calls SideChosen, which derives every label and picture from the sign of Flatitude_
 * and the item. A run is driven either by indexed choices (Choose) or by form events
 * (ItemSelected, ButtonClicked), and both end in validation. Controls describes the form from the
 * current state on each call. AskTubeWest builds one dialog, preselects a side, runs it and reads
 * the item back.
 */
#include "setup/mount_state_dialog.h"

namespace zelt::config {
namespace {

using Picture = MountStateDialog::Picture;

// The enumerator's value is its index in pictures_, so the enum's order and the array's four slots
// must stay in step.
size_t Slot(Picture picture) {
  return static_cast<size_t>(picture);
}

}  // namespace

const char* MountStateDialog::PictureName(Picture picture) {
  switch (picture) {
    case Picture::Image_Zenith_Est:
      return "zenith_est";
    case Picture::Image_Zenith_Ouest:
      return "zenith_ouest";
    case Picture::Image_Pied:
      return "pied_nord";
    case Picture::Image_Pied_HemisphereSud:
      return "pied_sud";
  }
  // Reached only by a value outside the four enumerators.
  return "";
}

MountStateDialog::MountStateDialog(double latitude) : Flatitude_(latitude) {}

void MountStateDialog::SetItemIndex(int item) {
  // Any value other than kNotFlipped selects kFlipped, so 1 gives tube west and 0, 5 or -1 give
  // tube east.
  itemIndex_ = item == kNotFlipped ? kNotFlipped : kFlipped;
  // Run even when the item was already selected, so that a preselection from code always
  // shows its label and picture.
  SideChosen();
}

void MountStateDialog::SideChosen() {
  // A latitude of exactly 0 counts as south and shows the southern foot; AskTubeWest uses the same
  // rule.
  const bool north = Flatitude_ > 0;
  SetPictureVisible(Picture::Image_Pied, north);
  SetPictureVisible(Picture::Image_Pied_HemisphereSud, !north);
  const bool west = itemIndex_ == kNotFlipped;
  labelTubeOuest_ = west;
  labelTubeEst_ = !west;
  SetPictureVisible(Picture::Image_Zenith_Ouest, west);
  SetPictureVisible(Picture::Image_Zenith_Est, !west);
}

bool MountStateDialog::PictureVisible(Picture picture) const {
  return pictures_[Slot(picture)];
}

void MountStateDialog::SetPictureVisible(Picture picture, bool visible) {
  pictures_[Slot(picture)] = visible;
}

std::vector<Picture> MountStateDialog::VisiblePictures() const {
  std::vector<Picture> shown;
  for (Picture p : {Picture::Image_Zenith_Est, Picture::Image_Zenith_Ouest, Picture::Image_Pied,
                    Picture::Image_Pied_HemisphereSud})
    if (PictureVisible(p)) shown.push_back(p);
  return shown;
}

// Built from the selected item, plus the tube label SideChosen left visible. For item 1 after
// SideChosen this gives "État actuel du télescope : Non retourné (Tube à l'Ouest)"; before any
// SideChosen, neither label is added.
std::string MountStateDialog::Prompt() const {
  std::string text = std::string(kGroupCaption) + ":" +
                     (itemIndex_ == kNotFlipped ? kNotFlippedItem : kFlippedItem);
  if (labelTubeEst_) text += std::string(" ") + kTubeEastText;
  if (labelTubeOuest_) text += std::string(" ") + kTubeWestText;
  return text;
}

std::vector<platform::DialogChoice> MountStateDialog::Choices() const {
  return {{"east", kFlippedItem}, {"west", kNotFlippedItem}, {"ok", kOkCaption}};
}

// Indices follow Choices: 0 is east (flipped), 1 is west (not flipped), 2 keeps the selection. Any
// other index changes nothing and leaves the result unset.
void MountStateDialog::Choose(int index) {
  if (index == 0) SetItemIndex(kFlipped);
  if (index == 1) SetItemIndex(kNotFlipped);
  if (index >= 0 && index <= 2) validation();
}

platform::FormLook MountStateDialog::Look() const {
  platform::FormLook look;
  look.id = kDialogId;
  look.caption = kCaption;
  look.clientWidth = kClientWidth;
  look.clientHeight = kClientHeight;
  return look;
}

// Each label pair and each picture pair shares one position: both tube labels sit at (8, 76), both
// tube pictures at (182, 8) and both foot pictures at (182, 80). Only the visibility flags decide
// which one of a pair shows.
std::vector<platform::FormControl> MountStateDialog::Controls() const {
  using platform::FormControl;
  using platform::FormControlKind;
  std::vector<FormControl> out;
  const auto add = [&out](FormControlKind kind, const char* name, int x, int y, int width,
                          int height, bool visible) -> FormControl& {
    FormControl& c = platform::AddControl(out, kind, name, x, y, width, height);
    c.visible = visible;
    return c;
  };
  FormControl& radio =
      add(FormControlKind::RadioGroup, "RadioGroupEtatTelescope", 8, 8, 168, 60, true);
  radio.caption = kGroupCaption;
  radio.items = {kFlippedItem, kNotFlippedItem};
  radio.itemIndex = itemIndex_;
  add(FormControlKind::Label, "LabelTubeEst", 8, 76, 168, 13, labelTubeEst_).caption =
      kTubeEastText;
  add(FormControlKind::Label, "LabelTubeOuest", 8, 76, 168, 13, labelTubeOuest_).caption =
      kTubeWestText;
  const struct {
    Picture picture;
    const char* name;
    int y, height;
  } pictures[] = {{Picture::Image_Zenith_Est, "Image_Zenith_Est", 8, 70},
                  {Picture::Image_Zenith_Ouest, "Image_Zenith_Ouest", 8, 70},
                  {Picture::Image_Pied, "Image_Pied", 80, 44},
                  {Picture::Image_Pied_HemisphereSud, "Image_Pied_HemisphereSud", 80, 44}};
  for (const auto& p : pictures)
    add(FormControlKind::Image, p.name, 182, p.y, 104, p.height, PictureVisible(p.picture))
        .picture = p.name;
  FormControl& ok = add(FormControlKind::Button, "validation", 110, 140, 75, 25, true);
  ok.caption = kOkCaption;
  ok.defaultButton = true;
  return out;
}

// A negative index, meaning no item selected, is ignored, as are events from any other control.
void MountStateDialog::ItemSelected(const std::string& name, int index) {
  if (name == "RadioGroupEtatTelescope" && index >= 0) SetItemIndex(index);
}

void MountStateDialog::ButtonClicked(const std::string& name) {
  if (name == "validation") validation();
}

bool AskTubeWest(platform::Ui& ui, double latitude, bool tubeWest) {
  MountStateDialog dialog(latitude);
  const bool south = latitude <= 0;
  dialog.SetPictureVisible(MountStateDialog::Picture::Image_Pied_HemisphereSud, south);
  dialog.SetPictureVisible(MountStateDialog::Picture::Image_Pied, !south);
  dialog.SetItemIndex(tubeWest ? MountStateDialog::kNotFlipped : MountStateDialog::kFlipped);
  dialog.raisedByOwnHeight = true;
  ui.RunModal(dialog);
  // The item is read whether the dialog closed by OK or by the close box. Cancel keeps the last
  // selected side, so the preselected or clicked side is still returned.
  return dialog.ItemIndex() == MountStateDialog::kNotFlipped;
}

}  // namespace zelt::config
