// The console of a connection: it exists from the connection's start-up to its close, and is
// shown on the host's request. Host thread only.
#pragma once

#include <memory>

#include "console/console_model.h"

namespace zelt::diag {

class Console {
 public:
  // "Console created...": a fresh, hidden console. An existing one is kept.
  void Create() {
    if (!model_) model_ = std::make_unique<ConsoleModel>();
  }
  void Free() { model_.reset(); }
  bool Exists() const { return model_ != nullptr; }
  // The console's model while it exists, else null.
  ConsoleModel* Model() { return model_.get(); }

 private:
  std::unique_ptr<ConsoleModel> model_;
};

}  // namespace zelt::diag
