// PortLock: an urgent thread waiting for the port goes before ordinary threads waiting with it,
// an ordinary thread that releases the port cannot take it straight back while an urgent one
// waits, and an ordinary exchange that would still be on the line when an announced urgent one
// is due yields to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/port_lock.h"
#include "support/checks.h"

namespace zelt::link {
namespace {

// Fails the test (instead of hanging it) when the waiters never come.
void WaitForWaiters(const PortLock& lock, int count) {
  ASSERT_TRUE(test::SpinUntil([&] { return lock.Waiters() >= count; })) << count << " waiters";
}

TEST(PortLock, UrgentWaiterGoesBeforeOrdinaryOnes) {
  PortLock port;
  std::mutex orderLock;
  std::vector<std::string> order;
  const auto take = [&](const char* name) {
    std::lock_guard<PortLock> held(port);
    std::lock_guard<std::mutex> guard(orderLock);
    order.push_back(name);
  };
  port.lock();
  std::thread first([&] { take("ordinary"); });
  WaitForWaiters(port, 1);
  std::thread second([&] { take("ordinary"); });
  WaitForWaiters(port, 2);
  std::thread urgent([&] {
    const UrgentExchanges scope;
    take("urgent");
  });
  WaitForWaiters(port, 3);
  port.unlock();
  first.join();
  second.join();
  urgent.join();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], "urgent");
}

// A run of exchanges on one thread (a position update's counter reads) lets a waiting urgent
// exchange in at the first release.
TEST(PortLock, RunOfOrdinaryExchangesYieldsAtTheFirstRelease) {
  PortLock port;
  int runDone = 0;  // guarded by port
  int runDoneWhenUrgentRan = -1;
  port.lock();
  std::thread urgent([&] {
    const UrgentExchanges scope;
    std::lock_guard<PortLock> held(port);
    runDoneWhenUrgentRan = runDone;
  });
  WaitForWaiters(port, 1);
  runDone = 1;
  port.unlock();
  for (int i = 0; i < 7; ++i) {
    std::lock_guard<PortLock> held(port);
    ++runDone;
  }
  urgent.join();
  EXPECT_EQ(runDoneWhenUrgentRan, 1);
}

// A stop announced 2 s ahead: a 21-byte exchange (11 ms on the line) starts at once; one that
// would end after the due time waits until the stop has gone and been withdrawn.
TEST(PortLock, AnExchangeThatWouldOverlapADueStopYieldsToIt) {
  using namespace std::chrono_literals;
  PortLock port;
  const auto due = PortLock::Clock::now() + 2s;
  const uint64_t ticket = port.ExpectUrgent(due);
  port.LockFor(21);  // over long before the stop is due
  port.unlock();

  std::atomic<bool> stopWent{false};
  std::future<bool> update = std::async(std::launch::async, [&] {
    // As long as the line would be busy from now until after the due time.
    const auto lineBytes = static_cast<int>((due - PortLock::Clock::now()) / 521us) + 10;
    port.LockFor(lineBytes);
    const bool after = stopWent.load();
    port.unlock();
    return after;
  });
  WaitForWaiters(port, 1);
  {
    const UrgentExchanges scope;
    std::lock_guard<PortLock> held(port);
    stopWent = true;
  }
  EXPECT_EQ(update.wait_for(50ms), std::future_status::timeout);  // still yielding
  port.Withdraw(ticket);
  EXPECT_TRUE(update.get());
}

// A stop that does not come holds the ordinary exchanges back for kDueGrace after its due time
// only.
TEST(PortLock, AnOverdueStopStopsHoldingBackAfterItsGrace) {
  PortLock port;
  const auto start = PortLock::Clock::now();
  port.ExpectUrgent(start);
  port.LockFor(2);
  port.unlock();
  EXPECT_GE(PortLock::Clock::now() - start, PortLock::kDueGrace);
}

}  // namespace
}  // namespace zelt::link
