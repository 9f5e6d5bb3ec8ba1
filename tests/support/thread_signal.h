// Hand-overs between a test and the threads it drives: a flag one thread sets and another
// waits for, and a counter waited on until it reaches a value. Waits take a generous bound so
// that a broken test fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelt::test {

inline constexpr std::chrono::seconds kGenerousWait{10};

class ThreadSignal {
 public:
  // Notifies under the lock: a waiter may destroy the signal as soon as it sees it set.
  void Set() {
    std::lock_guard<std::mutex> guard(lock_);
    set_ = true;
    changed_.notify_all();
  }
  bool IsSet() const {
    std::lock_guard<std::mutex> guard(lock_);
    return set_;
  }
  // True when set within the bound.
  bool Wait(std::chrono::milliseconds bound = kGenerousWait) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, bound, [this] { return set_; });
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
};

class ThreadCounter {
 public:
  int Add() {
    std::lock_guard<std::mutex> guard(lock_);
    changed_.notify_all();
    return ++count_;
  }
  int Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
  }
  // True when the count reached `target` within the bound.
  bool WaitFor(int target, std::chrono::milliseconds bound = kGenerousWait) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, bound, [&] { return count_ >= target; });
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
};

}  // namespace zelt::test
