// The wait box: a thin-framed, always-on-top, centred popup filled by a raised panel that shows
// the message in a 13-pixel font, and a status line at (10, 44) inside the panel. Update paints
// it at once, so it shows while its owner works without pumping messages.
//
// Threads: the host's main thread only.
#pragma once

#include <windows.h>

#include <string>

#include "platform/ui.h"
#include "platform/win32/views/view_kit.h"

namespace zelt::platform::views {

class WaitBoxView final : public WaitBoxWindow, private PanelHooks {
 public:
  explicit WaitBoxView(const WaitBoxLook& look);
  ~WaitBoxView() override;

  void Update(const WaitBoxLook& look) override;

  HWND Window() const { return box_; }

 private:
  bool Forwarded(HWND panel, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PanelLook(HWND panel, Look& look) override;

  KitUse kit_;
  WaitBoxLook look_;
  std::string formId_ = "wait_box";
  HWND box_ = nullptr;
  HWND panel_ = nullptr;
  HWND status_ = nullptr;
};

}  // namespace zelt::platform::views
