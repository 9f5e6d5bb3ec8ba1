#include "link/port_lock.h"

namespace zelt::link {
namespace {

thread_local bool urgentThread = false;

}  // namespace

void PortLock::lock() {
  std::unique_lock<std::mutex> guard(mutex_);
  if (urgentThread) {
    ++urgentWaiting_;
    free_.wait(guard, [&] { return !held_; });
    --urgentWaiting_;
  } else {
    ++ordinaryWaiting_;
    free_.wait(guard, [&] { return !held_ && urgentWaiting_ == 0; });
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

int PortLock::Waiters() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return urgentWaiting_ + ordinaryWaiting_;
}

UrgentExchanges::UrgentExchanges() : previous_(urgentThread) {
  urgentThread = true;
}

UrgentExchanges::~UrgentExchanges() {
  urgentThread = previous_;
}

}  // namespace zelt::link
