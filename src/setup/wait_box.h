// WaitBox, the wait box, as a model: a borderless, always-on-top, centred box without
// title-bar buttons whose panel Panel1 shows one message while the caller works, with the
// label LabelStatus under it. It is not modal. The caller creates it, shows it, repaints it
// after a change, does its work and destroys it, which closes it (errors included).
//
// Threads: main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui.h"

namespace zelt::link {

class WaitBox {
 public:
  // Pixels: the client area (the width may be changed before showing), the font height of
  // Panel1 and the place of LabelStatus in it.
  static constexpr int kClientWidth = 297;
  static constexpr int kClientHeight = 65;
  static constexpr int kFontHeight = 13;
  static constexpr int kLabelStatusLeft = 10;
  static constexpr int kLabelStatusTop = 44;

  // Panel1 := message, LabelStatus := "". Not shown yet.
  WaitBox(platform::Ui& ui, std::string message);
  ~WaitBox();
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

  const std::string& Panel1() const { return panel1_; }
  const std::string& LabelStatus() const { return labelStatus_; }
  int Width() const { return width_; }
  void SetLabelStatus(std::string text) { labelStatus_ = std::move(text); }
  void SetWidth(int pixels) { width_ = pixels; }

  // Shows the box, painted at once (a box already shown is repainted).
  void Show();
  // Repaints a shown box with the current texts and width.
  void Refresh();
  bool Showing() const { return window_ != nullptr; }

  platform::WaitBoxLook Look() const;

 private:
  platform::Ui& ui_;
  std::string panel1_;
  std::string labelStatus_;
  int width_ = kClientWidth;
  std::unique_ptr<platform::WaitBoxWindow> window_;
};

}  // namespace zelt::link
