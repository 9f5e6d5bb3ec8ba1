// The process-wide driver state of the loaded library: created at load (DllMain on Windows, a
// constructor function of the shared object on Linux), destroyed at unload in reverse order.
// Unloading does not close a connection: the host closes it first.
#pragma once

namespace zelt {

class DriverState;

namespace host {

// Builds the state with the system's seams. False when that fails (the load then fails on
// Windows; on Linux every export reports the error). Loader thread.
bool LoadDriver() noexcept;
void UnloadDriver() noexcept;

// The loaded state; raises DriverError when the library could not build it.
DriverState& Driver();

}  // namespace host
}  // namespace zelt
