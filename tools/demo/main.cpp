// zelt32-demo: the driver's link, motion and guiding operations against the controller on a COM
// port (scripts/demo maps the simulator there), step by step, as a user sees them: firmware
// versions, step counters, a guiding pulse, a relative move, a manual move and its stop.
// Usage: zelt32-demo [PORT]   (default 1). Exit code 0 when every step worked.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/format.h"
#include "config/memory_settings.h"
#include "host/driver_state.h"
#include "link/commands.h"
#include "link/firmware_version.h"
#include "motion/axis_orders.h"
#include "motion/manual_moves.h"
#include "motion/pulse_guiding.h"
#include "motion/relative_moves.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/main_thread.h"
#include "platform/ui.h"

namespace {

using namespace zelt;

void Step(const std::string& text) {
  std::printf("%s\n", text.c_str());
}

bool ReadCounters(DriverState& state, int32_t& alpha, int32_t& delta) {
  const bool ok =
      link::ReadAlphaDeltaEncoder(state.portExchange, state.PortHandle, alpha, delta) == 0;
  Step(ok ? Format("  counters: Alpha %d, Delta %d", alpha, delta) : "  counters: no reply");
  return ok;
}

void WaitWhileSlewing(DriverState& state, int axis) {
  while (motion::IsZELTSlewing(state, axis)) state.log.WaitStep("demo");
}

int Run(DriverState& state, int port) {
  Step(Format("== ZELT32 on COM%d", port));
  uint8_t version[2][3] = {};
  for (int axis : {link::kAlphaAxis, link::kDeltaAxis}) {
    if (!link::GetVersionAxes(state.portExchange, port, axis, version[axis][0], version[axis][1],
                              version[axis][2])) {
      Step(Format("  no controller answers on COM%d", port));
      return 1;
    }
  }
  Step(Format("  RA  version %d.%d.%d", version[0][0], version[0][1], version[0][2]));
  Step(Format("  DEC version %d.%d.%d", version[1][0], version[1][1], version[1][2]));
  if (!link::VersionCompatible(version[0][0], version[0][1], version[0][2], version[1][0],
                               version[1][1], version[1][2])) {
    Step("  firmware not compatible with this driver");
    return 1;
  }
  if (!state.portExchange.Open_Cod_Eng(port, state.PortHandle)) {
    Step(Format("  COM%d cannot be opened", port));
    state.portExchange.CloseCom(state.PortHandle);
    return 1;
  }
  state.portExchange.PurgeCom(state.PortHandle);
  motion::CreatePulseTimers(state);
  int32_t alpha = 0, delta = 0, alphaBefore = 0, deltaBefore = 0;
  bool ok = ReadCounters(state, alphaBefore, deltaBefore);

  Step("== guiding pulse: Alpha, 200 ms at the correction speed");
  ok = motion::PulseGuideAscom(state, 1, 0, 200, 0) && ok;
  while (motion::IsPulseGuiding(state)) state.log.WaitStep("demo");
  ok = ReadCounters(state, alpha, delta) && ok;

  Step("== relative move: Delta by 20000 steps");
  motion::TelescopeMoveAxe(state, link::kDeltaAxis, 20000);
  WaitWhileSlewing(state, link::kDeltaAxis);
  ok = ReadCounters(state, alpha, delta) && ok;
  Step(Format("  Delta moved by %d steps", delta - deltaBefore));
  ok = ok && delta - deltaBefore == 20000;

  Step("== manual move: Alpha at the slow pointing speed for one second, then stop");
  motion::MoveTelescope(state, 3, 1, true);
  state.clock.Sleep(1000);
  motion::STOPTelescope(state, true, false);
  ok = ReadCounters(state, alpha, delta) && ok;

  Step("== stop everything");
  motion::STOP_ALL_Telescope(state);
  motion::FreePulseTimers(state);
  state.portExchange.CloseCom(state.PortHandle);
  Step(ok ? "demo done" : "demo done with errors");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 1;
  config::MemorySettings settings;  // the demo leaves the user's settings alone
  PlatformSeams seams{platform::SystemClock(), platform::SystemMainThread(), platform::SystemUi(),
                      platform::DocumentsFolder(), settings};
  try {
    DriverState state(seams);
    state.linkSettings.port = static_cast<uint8_t>(port);
    return Run(state, port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
