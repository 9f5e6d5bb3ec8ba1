// A driver state whose open port answers as an idle controller does: status 1 (or what the test
// sets), every other order acknowledged. For unit tests of the motion code on the fake clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_driver.h"

namespace zelt::test {

class ScriptedController : public TestDriver {
 public:
  // One order as written to the port.
  struct Sent {
    int axis = 0;
    uint8_t order = 0;    // link::Order byte
    int64_t sleptMs = 0;  // the fake clock's sleeps before it, since the port opened
  };

  // Opens COM1 as the connection's port (no timers). Logging on.
  ScriptedController();

  // The status byte StatusQuery answers with; when silent, nothing answers at all.
  std::atomic<uint8_t> status{1};
  std::atomic<bool> silent{false};
  // Optional, set before the port is used: sees each order written (order byte, axis) before
  // it is answered, on the writing thread (a StopOrder that ends the motion, say).
  std::function<void(uint8_t order, int axis)> onWrite;

  std::vector<Sent> Sends(bool withStatus = false) const;
  // The orders as "<axis> <order letter>" ("1 Q"), raw orders in hex ("0 F0").
  std::vector<std::string> Orders(bool withStatus = false) const;
  // The driver's log lines (texts after the stamps).
  std::vector<std::string> LogTexts() const;

 private:
  mutable std::mutex lock_;  // guards sends_
  std::vector<Sent> sends_;
  int64_t openedAtMs_ = 0;
};

}  // namespace zelt::test
