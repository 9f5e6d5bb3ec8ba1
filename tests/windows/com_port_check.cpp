// com_port_check PORT [--log]: talks to the controller on COM port PORT through the Windows
// serial code path: reads both axes' firmware versions (each on its own short-lived port), then
// opens the port, checks its line settings, that both axes are ready, and reads both step
// counters. Prints one line per check and "N passed, M failed"; exits 0 when every check
// passed. --log writes the driver's log under the temporary folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/format.h"
#include "diag/log.h"
#include "link/commands.h"
#include "link/firmware_version.h"
#include "link/port_exchange.h"
#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/serial_port.h"

namespace {

using namespace zelt;

struct Tally {
  int passed = 0;
  int failed = 0;
  void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    ++(ok ? passed : failed);
  }
};

int Run(int port, bool logging) {
  platform::Clock& clock = platform::SystemClock();
  const std::string logFolder = std::filesystem::temp_directory_path().string();
  Log log(clock, logFolder);
  log.SetEnabled(logging);
  if (logging) std::printf("log: %s\n", log.FilePath().c_str());
  config::LinkSettings settings;
  platform::SerialPorts& ports = platform::SystemSerialPorts();
  link::PortExchange exchange(ports, clock, log, settings);
  Tally tally;

  std::vector<std::string> listed;
  exchange.ListComPorts(listed);
  std::string names;
  for (const std::string& n : listed) names += " " + n;
  std::printf("device map:%s\n", names.empty() ? " (empty)" : names.c_str());

  link::FirmwareVersion versions[2];
  for (int axis = 0; axis < 2; ++axis) {
    link::FirmwareVersion& v = versions[axis];
    bool read = false;
    try {
      read = link::GetVersionAxes(exchange, port, axis, v.mj, v.mn, v.sub);
    } catch (const std::exception& e) {
      std::printf("error: %s\n", e.what());
    }
    tally.Check(read, Format("axis %d version %d.%d.%d", axis, v.mj, v.mn, v.sub));
  }
  tally.Check(link::VersionCompatible(versions[0].mj, versions[0].mn, versions[0].sub,
                                      versions[1].mj, versions[1].mn, versions[1].sub),
              "versions compatible");

  link::ScopedPort held(exchange);
  tally.Check(held.Open(port), Format("%s opened and configured", link::ComPortName(port)));
  if (held.handle() != 0) {
    // DTR and RTS are not checked: a pseudo-terminal behind Wine has no modem lines to set.
    constexpr uint32_t kFlowAndChecks =
        platform::line_flag::kParityCheck | platform::line_flag::kOutCtsFlow |
        platform::line_flag::kOutDsrFlow | platform::line_flag::kDsrSensitivity |
        platform::line_flag::kOutXonXoff | platform::line_flag::kInXonXoff |
        platform::line_flag::kErrorChar | platform::line_flag::kStripNull |
        platform::line_flag::kAbortOnError;
    platform::LineConfig line;
    const bool lineRead = ports.GetLineConfig(held.handle(), line);
    tally.Check(lineRead && line.baudRate == 19200 && line.dataBits == 8 &&
                    line.parity == platform::Parity::None &&
                    line.stopBits == platform::StopBits::One &&
                    (line.flags & platform::line_flag::kBinary) && !(line.flags & kFlowAndChecks),
                Format("line %d baud, %d data bits, no parity, one stop bit, flags 0x%X",
                       line.baudRate, line.dataBits, line.flags));
    // Windows refuses a second open of a COM port; Wine lets it through, so this only informs.
    const platform::SerialHandle second = ports.Open(link::ComPortName(port));
    std::printf("note: a second open of the held port is %s\n",
                second == 0 ? "refused" : "allowed");
    if (second != 0) ports.Close(second);

    exchange.PurgeCom(held.handle());
    for (int axis = 0; axis < 2; ++axis)
      tally.Check(link::DeviceReady(exchange, held.handle(), axis) == 1,
                  Format("axis %d ready", axis));
    int32_t alpha = 0, delta = 0;
    const int result = link::ReadAlphaDeltaEncoder(exchange, held.handle(), alpha, delta);
    tally.Check(result == 0, Format("step counters alpha %d delta %d", alpha, delta));
  }
  std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: com_port_check PORT [--log]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  if (port < 1 || port > 255) {
    std::fprintf(stderr, "com_port_check: PORT must be 1..255\n");
    return 2;
  }
  const bool logging = argc > 2 && std::string(argv[2]) == "--log";
  return Run(port, logging);
}
