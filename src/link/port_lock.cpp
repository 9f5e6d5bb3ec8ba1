/*
 * Orders the controller exchanges between threads. A thread inside an UrgentExchanges scope waits
 * only for the holder to release. An ordinary thread also waits while any urgent thread waits. It
 * also holds back while an urgent exchange announced by ExpectUrgent is due within its own line
 * time.
 */
#include "link/port_lock.h"

#include <algorithm>

namespace zelt::link {
namespace {

thread_local bool urgentThread = false;

// One byte at 19200 baud, 8N1: ten bits.
constexpr std::chrono::microseconds kByteTime{521};
// The controller's turn-around and the system's share of an exchange, with room for a busy
// machine's scheduling: an update that yields a few milliseconds early costs nothing.
constexpr std::chrono::microseconds kTurnAround{5000};

}  // namespace

// For example, 4 bytes give 5000 + 4 × 521 = 7084 µs; a negative count counts as 0.
PortLock::Clock::duration PortLock::LineTime(int lineBytes) {
  return kTurnAround + kByteTime * std::max(0, lineBytes);
}

void PortLock::LockFor(int lineBytes) {
  std::unique_lock<std::mutex> guard(mutex_);
  if (urgentThread) {
    ++urgentWaiting_;
    free_.wait(guard, [&] { return !held_; });
    --urgentWaiting_;
  } else {
    ++ordinaryWaiting_;
    for (;;) {
      // Urgent waiters go first, or an ordinary thread could take the freed lock ahead of them.
      if (held_ || urgentWaiting_ > 0) {
        free_.wait(guard);
        continue;
      }
      const Clock::time_point now = Clock::now();
      // An announced exchange due before this one would end delays it until that announcement's
      // grace runs out, unless unlock or Withdraw wakes it sooner.
      const auto yield = YieldUntil(now, now + LineTime(lineBytes));
      if (!yield) break;
      free_.wait_until(guard, *yield);
    }
    --ordinaryWaiting_;
  }
  held_ = true;
}

void PortLock::unlock() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    held_ = false;
  }
  free_.notify_all();
}

uint64_t PortLock::ExpectUrgent(Clock::time_point due) {
  std::lock_guard<std::mutex> guard(mutex_);
  expected_[++lastTicket_] = due;
  return lastTicket_;
}

void PortLock::Withdraw(uint64_t ticket) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (expected_.erase(ticket) == 0) return;
  }
  free_.notify_all();
}

std::optional<PortLock::Clock::time_point> PortLock::YieldUntil(Clock::time_point now,
                                                                Clock::time_point end) {
  std::optional<Clock::time_point> until;
  for (auto it = expected_.begin(); it != expected_.end();) {
    const Clock::time_point expiry = it->second + kDueGrace;
    // Expired announcements are dropped, so a ticket never withdrawn stops blocking.
    if (expiry <= now) {
      it = expected_.erase(it);
      continue;
    }
    // The latest expiry is kept so one wait covers every overlapping announcement.
    if (it->second < end) until = until ? std::max(*until, expiry) : expiry;
    ++it;
  }
  return until;
}

int PortLock::Waiters() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return urgentWaiting_ + ordinaryWaiting_;
}

// The former flag is kept so that nested scopes restore it.
UrgentExchanges::UrgentExchanges() : previous_(urgentThread) {
  urgentThread = true;
}

UrgentExchanges::~UrgentExchanges() {
  urgentThread = previous_;
}

}  // namespace zelt::link
