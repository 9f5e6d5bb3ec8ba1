/*
 * The worker's Pending lives on its own stack. Synchronize returns only after RunPending has
 * marked it done under the lock, so the queued pointer never outlives it.
 */
#include "link/synchronised_calls.h"

#include <utility>

namespace zelt::link {

void SynchronisedCalls::Synchronize(std::function<void()> call) {
  Pending pending;
  pending.call = std::move(call);
  std::unique_lock<std::mutex> guard(lock_);
  queue_.push_back(&pending);
  queued_.notify_all();
  ran_.wait(guard, [&] { return pending.done; });
  if (pending.error) std::rethrow_exception(pending.error);
}

int SynchronisedCalls::RunPending(std::chrono::milliseconds maxWait) {
  std::unique_lock<std::mutex> guard(lock_);
  if (queue_.empty()) queued_.wait_for(guard, maxWait, [&] { return !queue_.empty(); });
  int count = 0;
  while (!queue_.empty()) {
    Pending* pending = queue_.front();
    queue_.pop_front();
    // The lock is dropped while the call runs so other workers can queue meanwhile. done is then
    // set under the lock, so the waiting worker sees it together with any error.
    guard.unlock();
    try {
      pending->call();
    } catch (...) {
      pending->error = std::current_exception();
    }
    guard.lock();
    pending->done = true;
    ran_.notify_all();
    ++count;
  }
  return count;
}

}  // namespace zelt::link
