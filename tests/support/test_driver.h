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
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

namespace zelt::test {

// Records every box (texts in `messages`) and answers with the defaults.
using RecordingUi = ScriptedUi;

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
