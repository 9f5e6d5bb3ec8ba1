// PortLock: one port exchange at a time. A thread that runs an UrgentExchanges scope goes
// before the ordinary threads waiting at the same moment, so an order that must leave at a
// given time (the stop that ends a guiding pulse) waits for the exchange under way only, not
// for every exchange of a run another thread keeps starting (the eight counter reads of a
// position update). Among waiters of one kind the order is the scheduler's.
//
// An urgent exchange may also be announced with its due time (ExpectUrgent): an ordinary
// exchange that would still be on the line then does not start; it yields until the announced
// one has been withdrawn (it went out) or is kDueGrace overdue, then goes on. So the stop that
// ends a pulse does not wait behind a position update's exchange either.
//
// Threads: any. Not recursive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace zelt::link {

class PortLock {
 public:
  using Clock = std::chrono::steady_clock;
  // An announced urgent exchange that has not come this long after its due time no longer
  // holds the ordinary ones back (a late timer, a stop that never went out).
  static constexpr std::chrono::milliseconds kDueGrace{50};

  // BasicLockable, for std::lock_guard: an exchange of unknown length.
  void lock() { LockFor(0); }
  void unlock();
  // Takes the lock for an exchange of `lineBytes` bytes written and read at 19200 baud.
  void LockFor(int lineBytes);

  // Announces an urgent exchange due at `due`; returns its ticket for Withdraw.
  uint64_t ExpectUrgent(Clock::time_point due);
  // The announced exchange went out, or will not come. Unknown tickets are ignored.
  void Withdraw(uint64_t ticket);

  // Threads waiting in lock() now (urgent and ordinary), for diagnostics and tests.
  int Waiters() const;

  // How long an exchange of `lineBytes` bytes keeps the line: the bytes at 19200 baud 8N1
  // and the controller's turn-around.
  static Clock::duration LineTime(int lineBytes);

 private:
  // The latest end of a yield for an ordinary exchange on the line from now until `end`: when
  // an announced urgent exchange falls due before `end`, the time it stops holding it back.
  std::optional<Clock::time_point> YieldUntil(Clock::time_point now, Clock::time_point end);

  mutable std::mutex mutex_;
  std::condition_variable free_;
  bool held_ = false;
  int urgentWaiting_ = 0;
  int ordinaryWaiting_ = 0;
  uint64_t lastTicket_ = 0;
  std::map<uint64_t, Clock::time_point> expected_;  // ticket -> due time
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
