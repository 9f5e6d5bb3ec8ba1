#include "platform/ui.h"

namespace zelt::platform {
namespace {

class NoTextWindow final : public TextWindow {
 public:
  void Update(const std::string&) override {}
};

}  // namespace

std::unique_ptr<TextWindow> Ui::ShowTextWindow(const std::string&, const std::string&,
                                               const std::string&) {
  return std::make_unique<NoTextWindow>();
}

}  // namespace zelt::platform
