// PortLock: one port exchange at a time. A thread that runs an UrgentExchanges scope goes
// before the ordinary threads waiting at the same moment, so an order that must leave at a
// given time (the stop that ends a guiding pulse) waits for the exchange under way only, not
// for every exchange of a run another thread keeps starting (the eight counter reads of a
// position update). Among waiters of one kind the order is the scheduler's.
//
// Threads: any. Not recursive.
#pragma once

#include <condition_variable>
#include <mutex>

namespace zelt::link {

class PortLock {
 public:
  // BasicLockable, for std::lock_guard.
  void lock();
  void unlock();

  // Threads waiting in lock() now (urgent and ordinary), for diagnostics and tests.
  int Waiters() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable free_;
  bool held_ = false;
  int urgentWaiting_ = 0;
  int ordinaryWaiting_ = 0;
};

// Marks the calling thread's exchanges as urgent while it lives. Scopes nest.
class UrgentExchanges {
 public:
  UrgentExchanges();
  ~UrgentExchanges();
  UrgentExchanges(const UrgentExchanges&) = delete;
  UrgentExchanges& operator=(const UrgentExchanges&) = delete;

 private:
  bool previous_;
};

}  // namespace zelt::link
