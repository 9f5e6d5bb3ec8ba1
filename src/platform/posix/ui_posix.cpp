#include <cstdio>

#include "platform/ui.h"

namespace zelt::platform {
namespace {

// The terminal stand-in of the windows: messages go to the standard error stream.
class TerminalUi final : public Ui {
 public:
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "[ZELT32] %s\n", text.c_str());
  }
};

}  // namespace

Ui& SystemUi() {
  static TerminalUi ui;
  return ui;
}

}  // namespace zelt::platform
