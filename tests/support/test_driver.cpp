/*
 * Builds the driver state from the fixture's fakes, passing the main-thread dispatcher twice and
 * the options' version reader and observer.
 */
#include "support/test_driver.h"

namespace zelt::test {

TestDriver::TestDriver(const Options& options) {
  const PlatformSeams seams{clock, mainThread,   ui,         documents.path(),    settings,
                            ports, hiResBackend, mainThread, options.readVersion, options.observer};
  state = std::make_unique<DriverState>(seams);
}

}  // namespace zelt::test
