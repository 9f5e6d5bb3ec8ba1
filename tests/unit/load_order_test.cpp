/*
 * Builds a DriverState from fakes with an observer that records each unit as it reports loading
 * and unloading. The state lives in an inner block, so its destruction happens before the check.
 * Units must load in one fixed order and unload in exactly the reverse order. Each recorded step
 * also notes whether the log folder exists, which shows that the log unit has created it by the
 * time it reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/memory_settings.h"
#include "host/load_observer.h"
#include "support/test_driver.h"

namespace zelt {
namespace {

// Records each step, and whether the log folder existed at that moment: the log unit creates
// it, so it shows the observation follows the real construction.
class RecordingObserver : public LoadObserver {
 public:
  explicit RecordingObserver(std::string logFolder) : logFolder_(std::move(logFolder)) {}
  void Loaded(LoadUnit unit) override { Record("load", unit); }
  void Unloading(LoadUnit unit) override { Record("unload", unit); }
  std::vector<std::string> steps;

 private:
  void Record(const char* what, LoadUnit unit) {
    // Indexed by LoadUnit's integer value, so this list must follow the enumeration's order.
    static const char* const names[] = {"state", "log", "port", "console", "motion"};
    steps.push_back(std::string(what) + " " + names[static_cast<int>(unit)] +
                    (std::filesystem::is_directory(logFolder_) ? " +logdir" : ""));
  }
  std::string logFolder_;
};

TEST(LoadOrder, UnitsLoadInOrderAndUnloadInReverse) {
  test::TempFolder documents;
  RecordingObserver observer(documents.path() + "/ZELT32/ZELT32_logs");
  {
    test::FakeClock clock;
    test::FakeMainThread mainThread;
    test::RecordingUi ui;
    config::MemorySettings settings;
    test::ScriptedSerialPorts ports;
    test::ManualHiResBackend hiRes;
    platform::TimerDispatcher timers{clock, test::FakeClock::kCountsPerSecond};
    const PlatformSeams seams{clock,
                              mainThread,
                              ui,
                              documents.path(),
                              settings,
                              ports,
                              hiRes,
                              timers,
                              &platform::ReadVersionString,
                              &observer};
    DriverState state(seams);
    EXPECT_FALSE(state.log.Enabled());  // logging stays off until the settings say so
    // Separates the load steps from the unload steps in the recorded sequence.
    observer.steps.push_back("loaded");
  }
  // Only the first step lacks +logdir because the log unit has not run yet. The unload steps keep
  // it because nothing removes the folder.
  const std::vector<std::string> expected = {"load state",
                                             "load log +logdir",
                                             "load port +logdir",
                                             "load console +logdir",
                                             "load motion +logdir",
                                             "loaded",
                                             "unload motion +logdir",
                                             "unload console +logdir",
                                             "unload port +logdir",
                                             "unload log +logdir",
                                             "unload state +logdir"};
  EXPECT_EQ(observer.steps, expected);
}

}  // namespace
}  // namespace zelt
