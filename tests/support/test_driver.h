// A driver state built around fakes, for tests of the driver's operations: FakeClock, the
// constructing thread as main thread with window timers that tick when it pumps (driven by the
// fake clock), a Ui that records its messages, a temporary documents folder (the log folder
// goes there), a scripted serial port and a high-resolution timer backend the test fires by
// hand. Logging is off, as after load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/memory_settings.h"
#include "host/driver_state.h"
#include "platform/main_thread.h"
#include "platform/timer_dispatcher.h"
#include "platform/ui.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/manual_hires_backend.h"
#include "support/scripted_serial_port.h"
#include "support/temp_folder.h"

namespace zelt::test {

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
  platform::TimerDispatcher mainThread{clock, FakeClock::kCountsPerSecond};
  RecordingUi ui;
  TempFolder documents;
  config::MemorySettings settings;
  ScriptedSerialPorts ports;
  ManualHiResBackend hiResBackend;
  std::unique_ptr<DriverState> state;
};

}  // namespace zelt::test
