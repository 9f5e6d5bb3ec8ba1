// A port exchange over a scripted port, with a fake clock and a log in a temporary folder:
// the parts a link test needs, and the texts of the log lines it wrote.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "config/link_settings.h"
#include "diag/log.h"
#include "link/port_exchange.h"
#include "platform/main_thread.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/scripted_serial_port.h"
#include "support/temp_folder.h"

namespace zelt::test {

struct LinkParts {
  LinkParts();

  // The text of each line of the log file (after the thread, time and elapsed stamps).
  std::vector<std::string> LogTexts() const;

  TempFolder folder;
  FakeClock clock;
  FakeMainThread mainThread{false};
  Log log;
  config::LinkSettings settings;
  ScriptedSerialPorts port;
  link::PortExchange link;
};

}  // namespace zelt::test
