// The driver library as the harness holds it: loaded the way a host loads it, exports resolved
// by name with the host's signatures (host/exports/exports.h), and the error each export
// reports collected after the call.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "host/exports/exports.h"
#include "platform/driver_library.h"

namespace zelt::harness {

// A harness failure that is not a finding about the driver (a missing export, a bad option).
class HarnessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HostDriver {
 public:
  // Raises HarnessError when the library cannot be loaded.
  explicit HostDriver(const std::string& path);

  // The export `name` with the function type F; raises HarnessError when it is missing.
  template <typename F>
  F* Export(const char* name) {
    void* address = library_->Find(name);
    if (address == nullptr) throw HarnessError(std::string("export missing: ") + name);
    return reinterpret_cast<F*>(address);
  }

  // Forget the errors reported so far; call right before an export.
  void BeginCall() { library_->ResetError(); }
  // The error the driver reported since BeginCall, "" when none.
  std::string ReportedError() { return library_->Error(); }

  void PumpMessages() { library_->PumpMessages(); }

  // Frees the library; true when the system no longer has it mapped.
  bool Unload() { return library_->Unload(); }

 private:
  std::unique_ptr<platform::DriverLibrary> library_;
};

// HOST_EXPORT(driver, GermanMount_DLL) is the export GermanMount_DLL with its declared type.
#define HOST_EXPORT(driver, name) (driver).Export<decltype(name)>(#name)

}  // namespace zelt::harness
