// A value and the lock that guards it, travelling together: the value is reached only through
// the lock, so no caller can forget it. The lock is held only for the copy or the short body
// given; never call out to the port, the log or a wait inside With().
#pragma once

#include <mutex>
#include <utility>

namespace zelt {

template <typename T, typename Mutex = std::mutex>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // A copy of the value, taken under the lock.
  T Get() const {
    std::lock_guard<Mutex> guard(lock_);
    return value_;
  }

  void Set(T value) {
    std::lock_guard<Mutex> guard(lock_);
    value_ = std::move(value);
  }

  // Runs body(value) under the lock and returns what it returns.
  template <typename Body>
  decltype(auto) With(Body&& body) {
    std::lock_guard<Mutex> guard(lock_);
    return std::forward<Body>(body)(value_);
  }
  template <typename Body>
  decltype(auto) With(Body&& body) const {
    std::lock_guard<Mutex> guard(lock_);
    return std::forward<Body>(body)(value_);
  }

 private:
  mutable Mutex lock_;
  T value_{};
};

}  // namespace zelt
