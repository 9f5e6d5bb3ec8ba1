// TFormConsole as a form: "Console ZELT", a small always-on-top tool window of two pages, "Infos"
// (the values of the console's model) and "PEC Interne" (the controller's built-in PEC, its page
// disabled while the library's own PEC runs). It reads the console's model at each Controls()
// and hands the user's acts to its owner (ConsoleControl) through Actions; it holds no rule of
// its own but the text typed in "EditSendDA".
//
// Client area 386 x 355 pixels on "Infos"; the window is 375 pixels high there and 233 on
// "PEC Interne", so the client area follows: 355 and 213.
//
// Host thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"

namespace zelt::diag {
class Console;
}

namespace zelt::motion {

class ConsoleForm final : public platform::FormModel {
 public:
  static constexpr const char* kFormId = "console";
  static constexpr int kClientWidth = 386;
  // The tool window's title bar and frame: the window's height less its client area's.
  static constexpr int kFrameHeight = 20;
  static constexpr const char* kInfosPage = "TabSheetInfo";
  static constexpr const char* kPecPage = "TabSheetPEC";

  struct Actions {
    std::function<void()> activatePec, recordPec, erasePec;
    std::function<void()> loadPec, savePec;                // "Charger Pec", "Sauver Pec "
    std::function<void(std::string_view text)> sendDelta;  // "Envoyer" with EditSendDA's text
    std::function<void()> closed;                          // the close box
    std::function<void()> update;                          // the refresh message
  };

  // `console` is read at each call: its model while a connection is open, else empty fields.
  ConsoleForm(diag::Console& console, Actions actions);

  platform::FormLook Look() const override;
  std::vector<platform::FormControl> Controls() const override;
  std::string ActivePage() const override;
  void PageSelected(const std::string& page) override;
  void TextTyped(const std::string& name, const std::string& text) override;
  void ButtonClicked(const std::string& name) override;
  void WindowClosed() override;
  void UpdateAsked() override;

 private:
  diag::Console& console_;
  Actions actions_;
  std::string sendText_ = "0";
};

}  // namespace zelt::motion
