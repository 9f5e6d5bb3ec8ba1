#include "setup/wait_box.h"

#include <utility>

namespace zelt::link {

TProcessingBox::TProcessingBox(platform::Ui& ui, std::string message)
    : ui_(ui), panel1_(std::move(message)) {}

TProcessingBox::~TProcessingBox() = default;

void TProcessingBox::Show() {
  if (window_) {
    Refresh();
    return;
  }
  window_ = ui_.ShowWaitBox(Look());
}

void TProcessingBox::Refresh() {
  if (window_) window_->Update(Look());
}

platform::WaitBoxLook TProcessingBox::Look() const {
  return {panel1_, labelStatus_, width_, kClientHeight, kFontHeight};
}

}  // namespace zelt::link
