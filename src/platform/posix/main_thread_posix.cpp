#include <pthread.h>

#include "platform/main_thread.h"

namespace zelt::platform {
namespace {

class PosixMainThread final : public MainThread {
 public:
  PosixMainThread() : owner_(pthread_self()) {}

  bool IsMainThread() const override { return pthread_equal(owner_, pthread_self()) != 0; }

  void PumpMessages() override {
    if (!IsMainThread()) return;
    // Window timers are dispatched here once they exist.
  }

 private:
  pthread_t owner_;
};

}  // namespace

MainThread& SystemMainThread() {
  static PosixMainThread mainThread;
  return mainThread;
}

}  // namespace zelt::platform
