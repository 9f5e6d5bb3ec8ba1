// The INDI driver's user-interface seam: there are no windows and no terminal. Message boxes
// become driver messages (their default answer is taken); the flip questions are answered by the
// driver's flip switches (indi/flip_answer.h); every other dialog takes its default answer, or
// runs until it closes by itself when it has none. The wait box and the console are messages too.
//
// Threads: the members the driver calls run on the core's host thread (indi/core_thread.h);
// SetFlipPolicy may be called from any thread. `say` is called on the host thread and must only
// queue the text.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "indi/flip_answer.h"
#include "platform/ui.h"

namespace zelt::platform {
class MainThread;
}

namespace zelt::indi {

class IndiUi final : public platform::Ui {
 public:
  using Say = std::function<void(const std::string& text)>;
  IndiUi(platform::MainThread& mainThread, Say say);

  void SetFlipPolicy(const FlipPolicy& policy);
  FlipPolicy Policy() const;

  platform::ModalResult Ask(const platform::MessageQuestion& question) override;
  platform::ModalResult RunModal(platform::ModalDialog& dialog) override;
  std::unique_ptr<platform::WaitBoxWindow> ShowWaitBox(const platform::WaitBoxLook& look) override;

 private:
  platform::MainThread& mainThread_;
  Say say_;
  std::atomic<bool> allowFlip_{false};
  std::atomic<bool> forceRedFlip_{false};
};

}  // namespace zelt::indi
