/*
 * Holds the wait box's texts and width and passes them as one look to the platform window, which
 * Show opens once and later calls repaint.
 */
#include "setup/wait_box.h"

#include <utility>

namespace zelt::link {

WaitBox::WaitBox(platform::Ui& ui, std::string message) : ui_(ui), panel1_(std::move(message)) {}

WaitBox::~WaitBox() = default;

void WaitBox::Show() {
  // A second Show repaints the open window instead of opening another.
  if (window_) {
    Refresh();
    return;
  }
  window_ = ui_.ShowWaitBox(Look());
}

void WaitBox::Refresh() {
  if (window_) window_->Update(Look());
}

platform::WaitBoxLook WaitBox::Look() const {
  return {panel1_, labelStatus_, width_, kClientHeight, kFontHeight};
}

}  // namespace zelt::link
