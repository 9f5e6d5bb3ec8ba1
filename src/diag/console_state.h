// The console's shared values: InfosConsoleVar (ConsoleLock) and the PEC requests
// (PecRequestLock). Any thread; each is copied in and out in one step under its lock.
#pragma once

#include "common/guarded.h"
#include "diag/console_values.h"

namespace zelt::diag {

struct ConsoleState {
  Guarded<InfosConsoleVar> values;  // ConsoleLock
  // PecRequestLock. The periodic update holds it while it sends the requested orders.
  Guarded<PecRequests> requests;
};

}  // namespace zelt::diag
