// The INDI driver's user-interface seam: there are no windows and no terminal. Message boxes
// become driver messages (their default answer is taken; error and warning boxes are told as
// errors); the tube-side question of the start-up is answered by the driver's tube-side switch;
// a flip question (never asked by the driver's own GoTos, which choose the side by the hour
// angle) is given up; every other dialog takes its default answer, or runs until it closes by
// itself when it has none. The wait box and the console are messages too.
//
// Threads: the members the driver calls run on the core's host thread (indi/core_thread.h);
// SetTubeSide may be called from any thread. `say` is called on the host thread and must only
// queue the text.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui.h"

namespace zelt::platform {
class MainThread;
}

namespace zelt::indi {

// How the start-up's tube-side question of a German mount is answered.
enum class TubeSide { Keep, East, West };  // Keep: the side stored at the last close

class IndiUi final : public platform::Ui {
 public:
  using Say = std::function<void(const std::string& text, bool error)>;
  IndiUi(platform::MainThread& mainThread, Say say);

  void SetTubeSide(TubeSide side) { tubeSide_.store(side); }

  platform::ModalResult Ask(const platform::MessageQuestion& question) override;
  platform::ModalResult RunModal(platform::ModalDialog& dialog) override;
  std::unique_ptr<platform::WaitBoxWindow> ShowWaitBox(const platform::WaitBoxLook& look) override;

 private:
  platform::MainThread& mainThread_;
  Say say_;
  std::atomic<TubeSide> tubeSide_{TubeSide::Keep};
};

}  // namespace zelt::indi
