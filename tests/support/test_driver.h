// A driver state built around fakes, for tests of the driver's operations: FakeClock, a main
// thread that is always the calling thread, a Ui that records its messages and a temporary
// documents folder (the log folder goes there). Logging is off, as after load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/memory_settings.h"
#include "host/driver_state.h"
#include "platform/main_thread.h"
#include "platform/ui.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"

namespace zelt::test {

class FakeMainThread : public platform::MainThread {
 public:
  bool IsMainThread() const override { return true; }
  void PumpMessages() override { ++pumps; }
  int pumps = 0;
};

class RecordingUi : public platform::Ui {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

class TestDriver {
 public:
  struct Options {
    VersionStringReader readVersion = &platform::ReadVersionString;
    LoadObserver* observer = nullptr;
  };

  TestDriver() : TestDriver(Options{}) {}
  explicit TestDriver(const Options& options);

  FakeClock clock;
  FakeMainThread mainThread;
  RecordingUi ui;
  TempFolder documents;
  config::MemorySettings settings;
  std::unique_ptr<DriverState> state;
};

}  // namespace zelt::test
