// The process-wide driver state of the loaded library. It is built by the first export call
// that needs it, on the host's thread (never under the system's loader lock), and released at
// unload in reverse order (platform/library_unload.h). Unloading does not close a connection:
// the host closes it first.
#pragma once

namespace zelt {

class DriverState;

namespace host {

// The state, built with the system's seams on first use. Raises DriverError with the reason
// when it cannot be built (the next call tries again).
DriverState& Driver();

}  // namespace host
}  // namespace zelt
