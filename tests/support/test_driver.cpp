#include "support/test_driver.h"

namespace zelt::test {

TestDriver::TestDriver(const Options& options) {
  PlatformSeams seams{clock,    mainThread, ui,           documents.path(),
                      settings, ports,      hiResBackend, mainThread};
  seams.readVersion = options.readVersion;
  seams.observer = options.observer;
  state = std::make_unique<DriverState>(seams);
}

}  // namespace zelt::test
