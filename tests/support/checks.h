// Small checks the tests share: a line among lines, the message an action raises, and a bounded
// spin for threads that hand over through plain state.
#pragma once

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "support/thread_signal.h"

namespace zelt::test {

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The message `body` raises, or `none` when it returns.
template <typename Body>
std::string ErrorOf(Body&& body, const std::string& none = "no error") {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  return none;
}

// The error the periodic update raises, or "" when it succeeds.
template <typename Connection>
std::string UpdateError(Connection& connection) {
  return ErrorOf([&] { connection.UpdatePosition(); }, "");
}

// Yields until `done` holds; false when it still does not after the bound, so that a wait that
// stopped waiting fails the test instead of hanging it.
template <typename Condition>
bool SpinUntil(Condition&& done, std::chrono::milliseconds bound = kGenerousWait) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace zelt::test
