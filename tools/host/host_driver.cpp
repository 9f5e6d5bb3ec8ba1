/*
 * Loads the driver library on construction and turns a load failure into HarnessError with its
 * reason.
 */
#include "host_driver.h"

namespace zelt::harness {

HostDriver::HostDriver(const std::string& path) {
  std::string error;
  library_ = platform::DriverLibrary::Load(path, error);
  if (library_ == nullptr) throw HarnessError("cannot load " + path + ": " + error);
}

}  // namespace zelt::harness
