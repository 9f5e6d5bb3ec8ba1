/*
 * Base answers for systems without forms, file dialogs or tool windows: windows that draw nothing,
 * and a file choice that always comes back cancelled.
 */
#include "platform/ui.h"

#include "platform/form.h"

namespace zelt::platform {
namespace {

class NoTextWindow final : public TextWindow {
 public:
  void Update(const std::string&) override {}
};

class NoFormWindow final : public FormWindow {
 public:
  void Refresh() override {}
  // Answers true although nothing is drawn.
  bool Shown() const override { return true; }
};

}  // namespace

std::unique_ptr<FormWindow> Ui::ShowForm(FormModel&) {
  return std::make_unique<NoFormWindow>();
}

std::optional<std::string> Ui::ChooseFile(const FileQuestion&) {
  return std::nullopt;
}

std::unique_ptr<TextWindow> Ui::ShowTextWindow(const std::string&, const std::string&,
                                               const std::string&) {
  return std::make_unique<NoTextWindow>();
}

}  // namespace zelt::platform
