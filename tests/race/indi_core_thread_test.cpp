// The INDI driver's core thread: queued works run one at a time in their order; an urgent work
// goes ahead of the queued ones and also runs inside a wait of the work under way (an abort
// reaching a GoTo's wait); each work's closure comes back to the INDI side, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "config/memory_settings.h"
#include "host/driver_state.h"
#include "indi/core_thread.h"
#include "support/checks.h"
#include "support/temp_folder.h"

namespace zelt::indi {
namespace {

using Strings = std::vector<std::string>;

class IndiCoreThread : public ::testing::Test {
 protected:
  IndiCoreThread() {
    // The core builds a driver state with the system's seams: keep its files out of the user's.
    setenv("XDG_DOCUMENTS_DIR", folder.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  }

  // A work that records its name on the core thread and its closure's on the INDI side.
  CoreThread::Work Recording(const std::string& name) {
    return [this, name](Core&) -> CoreThread::Closure {
      {
        std::lock_guard<std::mutex> guard(lock);
        ran.push_back(name);
      }
      return [this, name] { returned.push_back(name); };
    };
  }
  Strings Ran() {
    std::lock_guard<std::mutex> guard(lock);
    return ran;
  }
  // Runs the closures that came back until `count` did (bounded).
  bool TakeUntil(CoreThread& core, size_t count) {
    return test::SpinUntil([&] {
      for (const CoreThread::Closure& closure : core.Take())
        if (closure) closure();
      return returned.size() >= count;
    });
  }

  // The core with handlers that take every report silently, and a settings store of its own.
  CoreThread::Handlers Quiet() {
    return {[](const MountSnapshot&) {},
            [](int, const std::string&) {},
            [](const std::string&, bool) {},
            [](const std::string&) {},
            {}};
  }
  CoreThread::Seams Seams() { return {store, platform::SystemSerialPorts()}; }

  test::TempFolder folder;
  config::MemorySettings store;
  std::mutex lock;
  Strings ran;
  Strings returned;  // INDI side: the test's thread
};

TEST_F(IndiCoreThread, QueuedWorksRunInTheirOrderAndTheirClosuresComeBackInOrder) {
  CoreThread core(Quiet(), Seams());
  for (const char* name : {"first", "second", "third"}) core.Post(Recording(name));
  ASSERT_TRUE(TakeUntil(core, 3));
  EXPECT_EQ(Ran(), (Strings{"first", "second", "third"}));
  EXPECT_EQ(returned, (Strings{"first", "second", "third"}));
}

// A work waits (as a GoTo waits for its axes) until an urgent work ends the wait: the urgent
// one runs inside the wait, ahead of the work queued before it, which runs after the wait.
TEST_F(IndiCoreThread, AnUrgentWorkRunsInsideTheWaitAheadOfQueuedOnes) {
  CoreThread core(Quiet(), Seams());
  std::atomic<bool> waiting{false}, aborted{false};
  core.Post([&](Core& c) -> CoreThread::Closure {
    waiting = true;
    const timing::WaitEnd end =
        c.state.waiter.WaitWhile("test", [&] { return !aborted.load(); }, {10000, {}});
    std::lock_guard<std::mutex> guard(lock);
    ran.push_back(end == timing::WaitEnd::Done ? "wait ended" : "wait timed out");
    return {};
  });
  ASSERT_TRUE(test::SpinUntil([&] { return waiting.load(); }));
  core.Post(Recording("queued"));
  core.PostUrgent([&](Core&) -> CoreThread::Closure {
    {
      std::lock_guard<std::mutex> guard(lock);
      ran.push_back("abort");
    }
    aborted = true;
    return {};
  });
  ASSERT_TRUE(TakeUntil(core, 1));
  EXPECT_EQ(Ran(), (Strings{"abort", "wait ended", "queued"}));
}

TEST_F(IndiCoreThread, AFailingWorkReportsItsMessageAndTheQueueGoesOn) {
  CoreThread core(Quiet(), Seams());
  std::string failure;
  core.Post([](Core&) -> CoreThread::Closure { throw std::runtime_error("refused"); },
            [&](const std::string& message) { failure = message; });
  core.Post(Recording("next"));
  ASSERT_TRUE(TakeUntil(core, 1));
  EXPECT_EQ(failure, "refused");
  EXPECT_EQ(Ran(), Strings{"next"});
}

// An abort drops the motion orders queued behind a slow one: run after the abort they would
// start the mount again. Other orders stay.
TEST_F(IndiCoreThread, AbortDropsTheMotionOrdersQueuedBehindASlowOne) {
  CoreThread core(Quiet(), Seams());
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  core.Post([&](Core&) -> CoreThread::Closure {
    started.set_value();
    released.wait();
    return {};
  });
  started.get_future().wait();
  std::atomic<int> motions{0};
  std::vector<std::string> dropped;
  for (int i = 0; i < 2; ++i) {
    core.PostMotion(
        [&](Core&) -> CoreThread::Closure {
          ++motions;
          return {};
        },
        [&](const std::string& message) { dropped.push_back(message); });
  }
  bool otherRan = false;
  bool abortRan = false;
  core.Post([&](Core&) -> CoreThread::Closure { return [&] { otherRan = true; }; });
  core.Abort([&](Core&) -> CoreThread::Closure { return [&] { abortRan = true; }; });
  release.set_value();
  EXPECT_TRUE(test::SpinUntil([&] {
    for (CoreThread::Closure& closure : core.Take()) closure();
    return otherRan && abortRan;
  }));
  EXPECT_EQ(motions.load(), 0);
  EXPECT_EQ(dropped, (std::vector<std::string>{kDroppedByAbortText, kDroppedByAbortText}));
}

}  // namespace
}  // namespace zelt::indi
