// A main thread under the test's control: it says whether the caller is the main thread (fixed
// at construction) and counts the pumps it is asked for.
#pragma once

#include "platform/main_thread.h"

namespace zelt::test {

class FakeMainThread : public platform::MainThread {
 public:
  explicit FakeMainThread(bool isMainThread = true) : isMainThread_(isMainThread) {}
  bool IsMainThread() const override { return isMainThread_; }
  void PumpMessages() override { ++pumps; }
  int pumps = 0;

 private:
  bool isMainThread_;
};

}  // namespace zelt::test
