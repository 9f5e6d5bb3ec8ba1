/*
 * Models the dialog that asks whether the tube is flipped. It holds a two-item choice, two tube
 * labels, and a visibility flag for each of four pictures, kept in an array indexed by the Picture
 * value. SetItemIndex normalises the choice and then always reruns the click handler. The click
 * handler derives the labels and the zenith pictures from the choice, and the pier pictures from
 * the sign of the latitude. AskTubeWest builds the dialog, preselects the current side, runs it
 * modally through the host Ui and reads the choice back. Choose maps the three buttons onto the
 * choice and then validation.
 */
#include "config/mount_state_dialog.h"

namespace zelt::config {
namespace {

using Picture = TForm_Etat_Telescope::Picture;

// Picture values are used directly as array positions, so each enumerator must stay below the size
// of pictures_.
size_t Slot(Picture picture) {
  return static_cast<size_t>(picture);
}

}  // namespace

const char* TForm_Etat_Telescope::PictureName(Picture picture) {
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
  return "";
}

TForm_Etat_Telescope::TForm_Etat_Telescope(double latitude) : Flatitude_(latitude) {}

void TForm_Etat_Telescope::SetItemIndex(int item) {
  // Any value other than kNotFlipped counts as flipped: for example, 5 selects kFlipped.
  itemIndex_ = item == kNotFlipped ? kNotFlipped : kFlipped;
  // Run even when the item was already selected, so that a preselection from code always
  // shows its label and picture.
  RadioGroupEtatTelescopeClick();
}

void TForm_Etat_Telescope::RadioGroupEtatTelescopeClick() {
  // Only a strictly positive latitude counts as north. Latitude 0 shows the southern pier, as
  // AskTubeWest's latitude <= 0 does.
  const bool north = Flatitude_ > 0;
  SetPictureVisible(Picture::Image_Pied, north);
  SetPictureVisible(Picture::Image_Pied_HemisphereSud, !north);
  // Exactly one tube label and one zenith picture are on after this handler runs: kNotFlipped
  // shows the west ones, anything else the east ones.
  const bool west = itemIndex_ == kNotFlipped;
  labelTubeOuest_ = west;
  labelTubeEst_ = !west;
  SetPictureVisible(Picture::Image_Zenith_Ouest, west);
  SetPictureVisible(Picture::Image_Zenith_Est, !west);
}

bool TForm_Etat_Telescope::PictureVisible(Picture picture) const {
  return pictures_[Slot(picture)];
}

void TForm_Etat_Telescope::SetPictureVisible(Picture picture, bool visible) {
  pictures_[Slot(picture)] = visible;
}

std::vector<Picture> TForm_Etat_Telescope::VisiblePictures() const {
  std::vector<Picture> shown;
  for (Picture p : {Picture::Image_Zenith_Est, Picture::Image_Zenith_Ouest, Picture::Image_Pied,
                    Picture::Image_Pied_HemisphereSud})
    if (PictureVisible(p)) shown.push_back(p);
  return shown;
}

std::string TForm_Etat_Telescope::Prompt() const {
  // Builds "caption:item", then adds the label that the click handler turned on. For example,
  // after SetItemIndex(kNotFlipped) only kTubeWestText follows.
  std::string text = std::string(kGroupCaption) + ":" +
                     (itemIndex_ == kNotFlipped ? kNotFlippedItem : kFlippedItem);
  if (labelTubeEst_) text += std::string(" ") + kTubeEastText;
  if (labelTubeOuest_) text += std::string(" ") + kTubeWestText;
  return text;
}

std::vector<platform::DialogChoice> TForm_Etat_Telescope::Choices() const {
  return {{"east", kFlippedItem}, {"west", kNotFlippedItem}, {"ok", kOkCaption}};
}

void TForm_Etat_Telescope::Choose(int index) {
  // Button 0 picks flipped (east) and button 1 not flipped (west). Button 2 only validates, and
  // any other index does nothing at all.
  if (index == 0) SetItemIndex(kFlipped);
  if (index == 1) SetItemIndex(kNotFlipped);
  if (index >= 0 && index <= 2) validation();
}

bool AskTubeWest(platform::Ui& ui, double latitude, bool tubeWest) {
  TForm_Etat_Telescope dialog(latitude);
  // The pier pictures set here use the same latitude sign as the click handler, so the call in
  // SetItemIndex sets them again to the same values.
  const bool south = latitude <= 0;
  dialog.SetPictureVisible(TForm_Etat_Telescope::Picture::Image_Pied_HemisphereSud, south);
  dialog.SetPictureVisible(TForm_Etat_Telescope::Picture::Image_Pied, !south);
  dialog.SetItemIndex(tubeWest ? TForm_Etat_Telescope::kNotFlipped
                               : TForm_Etat_Telescope::kFlipped);
  dialog.raisedByOwnHeight = true;
  ui.RunModal(dialog);
  // The choice is read after the modal run, so the user's last pick wins. True means not flipped,
  // with the tube west.
  return dialog.ItemIndex() == TForm_Etat_Telescope::kNotFlipped;
}

}  // namespace zelt::config
