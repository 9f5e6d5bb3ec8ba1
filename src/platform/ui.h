// User-interface seam. Windows shows real windows; Linux answers from a script (tests) or a
// terminal (harness). Every call comes from the main thread.
#pragma once

#include <string>

namespace zelt::platform {

class Ui {
 public:
  virtual ~Ui() = default;
  // A modal message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
};

Ui& SystemUi();

}  // namespace zelt::platform
