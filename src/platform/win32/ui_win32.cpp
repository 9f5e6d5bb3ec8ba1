#include <windows.h>

#include "platform/ui.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {
namespace {

class Win32Ui final : public Ui {
 public:
  void ShowMessage(const std::string& text) override {
    // Owned by the host's active window, so the box is modal to it.
    MessageBoxW(GetActiveWindow(), Wide(text).c_str(), L"ZELT32", MB_OK);
  }
};

}  // namespace

Ui& SystemUi() {
  static Win32Ui ui;
  return ui;
}

}  // namespace zelt::platform
