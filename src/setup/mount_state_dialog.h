// MountStateDialog, the mount-state question "Monture « allemande »", as a model: the user
// tells whether the German mount is flipped (item 0, tube east of the pier) or not (item 1,
// tube west). The pictures are named here; a view draws them.
//
// Threads: main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui.h"

namespace zelt::config {

class MountStateDialog final : public platform::FormDialog {
 public:
  static constexpr const char* kDialogId = "mount_state";
  static constexpr const char* kCaption = "Monture « allemande »";
  static constexpr const char* kGroupCaption = "État actuel du télescope ";
  static constexpr const char* kFlippedItem = " Retourné";
  static constexpr const char* kNotFlippedItem = " Non retourné";
  static constexpr const char* kTubeEastText = "(Tube à l'Est)";
  static constexpr const char* kTubeWestText = "(Tube à l'Ouest)";
  static constexpr const char* kOkCaption = "OK";
  static constexpr int kClientWidth = 294;  // pixels
  static constexpr int kClientHeight = 178;

  static constexpr int kFlipped = 0;     // tube east of the pier
  static constexpr int kNotFlipped = 1;  // tube west of the pier

  enum class Picture { Image_Zenith_Est, Image_Zenith_Ouest, Image_Pied, Image_Pied_HemisphereSud };
  // The picture's resource name, which a view loads: "zenith_est", "zenith_ouest", "pied_nord",
  // "pied_sud".
  static const char* PictureName(Picture picture);

  // latitude: radians, north positive. Item 0 selected, labels and tube pictures hidden,
  // the northern foot shown.
  explicit MountStateDialog(double latitude);

  double Flatitude() const { return Flatitude_; }

  // RadioGroupEtatTelescope's selected item (kFlipped or kNotFlipped).
  int ItemIndex() const { return itemIndex_; }
  // Selects an item from code or by a click; runs SideChosen.
  void SetItemIndex(int item);
  // Shows the foot of the hemisphere of Flatitude and the tube picture and label of the
  // selected item; hides the others.
  void SideChosen();

  bool PictureVisible(Picture picture) const;
  void SetPictureVisible(Picture picture, bool visible);
  std::vector<Picture> VisiblePictures() const;
  bool LabelTubeEstVisible() const { return labelTubeEst_; }
  bool LabelTubeOuestVisible() const { return labelTubeOuest_; }

  // Asks the view to place the dialog its own height above the centre of the screen.
  bool raisedByOwnHeight = false;

  // The button `validation`: closes the dialog with OK.
  void validation() { result_ = platform::ModalResult::Ok; }

  // platform::ModalDialog. Choices: "east" (select " Retourné" and OK), "west" (select
  // " Non retourné" and OK), "ok" (OK with the selection as it is; the default).
  std::string DialogId() const override { return kDialogId; }
  std::string Caption() const override { return kCaption; }
  std::string Prompt() const override;
  std::vector<platform::DialogChoice> Choices() const override;
  int DefaultChoice() const override { return 2; }
  void Choose(int index) override;
  void CloseBox() override { result_ = platform::ModalResult::Cancel; }
  platform::ModalResult Result() const override { return result_; }

  // platform::FormModel: the radio group at the left with the tube label under it, the tube
  // picture above the foot picture at the right (each pair at one place, one shown), and the
  // button `validation` ("OK", the default).
  platform::FormLook Look() const override;
  std::vector<platform::FormControl> Controls() const override;
  void ItemSelected(const std::string& name, int index) override;
  void ButtonClicked(const std::string& name) override;

 private:
  double Flatitude_;
  int itemIndex_ = kFlipped;
  bool labelTubeEst_ = false;
  bool labelTubeOuest_ = false;
  std::array<bool, 4> pictures_ = {false, false, true, false};
  platform::ModalResult result_ = platform::ModalResult::None;
};

// The start-up's tube-side question: preselects the side last stored (tubeWest: not flipped),
// shows the hemisphere's foot and the side's tube, raises the dialog by its own height and runs
// it modally. Returns the side the dialog holds when it closes: true for tube west (item 1).
bool AskTubeWest(platform::Ui& ui, double latitude, bool tubeWest);

}  // namespace zelt::config
