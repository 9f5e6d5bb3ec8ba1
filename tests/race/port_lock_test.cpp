// PortLock: an urgent thread waiting for the port goes before ordinary threads waiting with it,
// and an ordinary thread that releases the port cannot take it straight back while an urgent
// one waits.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zelt::link
