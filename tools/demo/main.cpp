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
#include "motion/axis_control.h"
#include "motion/pulse_guiding.h"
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
      link::ReadAlphaDeltaEncoder(state.link.exchange(), state.link.Handle(), alpha, delta) == 0;
  Step(ok ? Format("  counters: Alpha %d, Delta %d", alpha, delta) : "  counters: no reply");
  return ok;
}

void WaitWhileSlewing(DriverState& state, int axis) {
  state.waiter.WaitWhile("demo", [&] { return state.axes.AxisMoving(axis); });
}

int Run(DriverState& state, int port) {
  Step(Format("== ZELT32 on COM%d", port));
  uint8_t version[2][3] = {};
  for (int axis : {link::kAlphaAxis, link::kDeltaAxis}) {
    if (!link::GetVersionAxes(state.link.exchange(), port, axis, version[axis][0], version[axis][1],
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
  if (!state.connection.Open(port)) {
    Step(Format("  COM%d cannot be opened", port));
    return 1;
  }
  int32_t alpha = 0, delta = 0, alphaBefore = 0, deltaBefore = 0;
  bool ok = ReadCounters(state, alphaBefore, deltaBefore);

  Step("== guiding pulse: Alpha, 200 ms at the correction speed");
  ok = state.pulses.PulseGuideAscom(1, 0, 200, 0) && ok;
  state.waiter.WaitWhile("demo", [&] { return state.pulses.IsPulseGuiding(); });
  ok = ReadCounters(state, alpha, delta) && ok;

  Step("== relative move: Delta by 20000 steps");
  state.axes.MoveAxis(link::kDeltaAxis, 20000);
  WaitWhileSlewing(state, link::kDeltaAxis);
  ok = ReadCounters(state, alpha, delta) && ok;
  Step(Format("  Delta moved by %d steps", delta - deltaBefore));
  // With its direction byte at 0 the controller counts against the commanded sense.
  ok = ok && delta - deltaBefore == -20000;

  Step("== manual move: Alpha at the slow pointing speed for one second, then stop");
  state.axes.StartManualMove(3, 1, false);
  state.clock.Sleep(1000);
  state.axes.StopAxes(true, false);
  ok = ReadCounters(state, alpha, delta) && ok;

  Step("== stop everything");
  state.axes.HaltTracking();
  state.connection.Close();
  Step(ok ? "demo done" : "demo done with errors");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 1;
  config::MemorySettings settings;  // the demo leaves the user's settings alone
  try {
    DriverState state(SystemSeams(settings));
    state.link.settings().port = static_cast<uint8_t>(port);
    return Run(state, port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
