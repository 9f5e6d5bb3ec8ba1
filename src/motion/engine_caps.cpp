/*
 * Fills the host's capabilities record with the fixed kEngineCaps, traced as
 * InitTelescopeEngine_DLL, then returns true.
 */
#include "motion/engine_caps.h"

#include "host/driver_state.h"
#include "host/out_argument.h"

namespace zelt {

bool InitTelescopeEngine(DriverState& state, EngineCaps* caps) {
  EngineCaps& out = host::OutArgument(caps);
  state.log.TraceBegin("InitTelescopeEngine_DLL");
  out = kEngineCaps;
  state.log.TraceEnd("InitTelescopeEngine_DLL");
  return true;
}

}  // namespace zelt
