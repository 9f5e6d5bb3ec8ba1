// The host's side of the library: loading it, finding its exports by name, hearing of the
// errors its exports report, pumping the host thread's messages, freeing it. Used by the
// harness and the tests, never by the library itself (built into zelt32_driver_loader).
// Windows: LoadLibraryW and a vectored exception handler that records the message of the
// driver's structured exception (platform/host_error.h) and continues execution, so the export
// returns its failure value. Linux: dlopen and the library's Zelt32_LastError.
// One instance at a time; the calling thread is the host thread.
#pragma once

#include <memory>
#include <string>

namespace zelt::platform {

class DriverLibrary {
 public:
  // Loads the library at `path` (UTF-8). Null, with `error` set, when it cannot be loaded.
  static std::unique_ptr<DriverLibrary> Load(const std::string& path, std::string& error);

  virtual ~DriverLibrary() = default;

  // The export `name`, or null when the library has none.
  virtual void* Find(const char* name) = 0;

  // Forgets the error reported so far; call before an export.
  virtual void ResetError() = 0;
  // The error (UTF-8) the driver reported since ResetError on this thread, "" when none.
  virtual std::string Error() = 0;

  // Runs the pending window messages of the host thread (and with them the driver's window
  // timers), as a host's message loop does between calls.
  virtual void PumpMessages() = 0;

  // Frees the library; true when the system released it. Nothing may be called afterwards.
  virtual bool Unload() = 0;
};

}  // namespace zelt::platform
