// The INDI driver's core thread: queued works run one at a time in their order; an urgent work
// goes ahead of the queued ones and also runs inside a wait of the work under way (an abort
// reaching a GoTo's wait); each work's closure comes back to the INDI side, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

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

  test::TempFolder folder;
  std::mutex lock;
  Strings ran;
  Strings returned;  // INDI side: the test's thread
};

TEST_F(IndiCoreThread, QueuedWorksRunInTheirOrderAndTheirClosuresComeBackInOrder) {
  CoreThread core({});
  for (const char* name : {"first", "second", "third"}) core.Post(Recording(name));
  ASSERT_TRUE(TakeUntil(core, 3));
  EXPECT_EQ(Ran(), (Strings{"first", "second", "third"}));
  EXPECT_EQ(returned, (Strings{"first", "second", "third"}));
}

// A work waits (as a GoTo waits for its axes) until an urgent work ends the wait: the urgent
// one runs inside the wait, ahead of the work queued before it, which runs after the wait.
TEST_F(IndiCoreThread, AnUrgentWorkRunsInsideTheWaitAheadOfQueuedOnes) {
  CoreThread core({});
  std::atomic<bool> waiting{false}, aborted{false};
  core.Post([&](Core& c) -> CoreThread::Closure {
    waiting = true;
    const timing::WaitEnd end =
        c.state.waiter.WaitWhile("test", [&] { return !aborted.load(); }, {10000});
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
  CoreThread core({});
  std::string failure;
  core.Post([](Core&) -> CoreThread::Closure { throw std::runtime_error("refused"); },
            [&](const std::string& message) { failure = message; });
  core.Post(Recording("next"));
  ASSERT_TRUE(TakeUntil(core, 1));
  EXPECT_EQ(failure, "refused");
  EXPECT_EQ(Ran(), Strings{"next"});
}

}  // namespace
}  // namespace zelt::indi
