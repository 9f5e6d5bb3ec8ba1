// A driver state on the fake clock whose COM1 is the simulator's controller model, run in
// process: every block written to the port is fed to the model at the fake clock's time and
// its replies are what the port reads. The controller's axes turn as the fake clock advances.
// For unit tests of the connection's sequences; single-threaded (the pulse timers are not
// fired). Header-only: it links with the simulator's library, as the sim_ unit tests do.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/framed_orders.h"
#include "sim/controller_model.h"
#include "sim/protocol.h"
#include "support/log_texts.h"
#include "support/test_driver.h"

namespace zelt::test {

class SimMount : public TestDriver {
 public:
  explicit SimMount(std::string_view versionText = sim::kDefaultVersionText)
      : model_(versionText), engine_(model_, {}) {
    ports.listed = {"COM1"};
    ports.SetResponder([this](std::span<const uint8_t> written) {
      ScriptedSerialPorts::Bytes reply;
      if (silent.load()) return reply;
      for (uint8_t b : written)
        if (auto exchange = engine_.Feed(b, NowUs())) {
          reply.insert(reply.end(), exchange->reply.begin(), exchange->reply.end());
          orders_.push_back(sim::OrderLogLine(*exchange));
        }
      return line ? line(written, std::move(reply)) : reply;
    });
  }

  // The controller's time: the fake clock's counter in microseconds.
  int64_t NowUs() const {
    return clock.PerformanceCounter() / (FakeClock::kCountsPerSecond / 1000000);
  }
  void AdvanceSeconds(double seconds) {
    clock.AdvanceMicroseconds(static_cast<int64_t>(seconds * 1e6));
  }

  sim::ControllerModel& model() { return model_; }
  // Gives the controller an order directly, as another program on the line would.
  void Order(int axis, const link::FramedOrder& order) {
    link::Arguments arguments{};
    for (int i = 1; i < order.size; ++i) arguments[i - 1] = order.bytes[i];
    model_.FramedOrder(axis, order.bytes[0], arguments, NowUs());
  }

  std::vector<std::string> LogTexts() const { return test::LogTexts(state->log); }

  // The names of the orders the controller received, in order ("VersionQuery", ...),
  // without the status questions when `withStatus` is false.
  std::vector<std::string> OrderNames(bool withStatus = false) const {
    std::vector<std::string> names;
    for (const std::string& line : orders_) {
      const size_t nameStart = line.find(' ', line.find(' ') + 1) + 1;
      const std::string name = line.substr(nameStart, line.find(' ', nameStart) - nameStart);
      if (withStatus || name != "StatusQuery") names.push_back(name);
    }
    return names;
  }
  void ForgetOrders() { orders_.clear(); }

  // When set, the controller is unplugged: nothing answers.
  std::atomic<bool> silent{false};
  // What the line does to the controller's reply to each written block (hold it back, deliver
  // it later); empty: it arrives at once.
  std::function<ScriptedSerialPorts::Bytes(std::span<const uint8_t> written,
                                           ScriptedSerialPorts::Bytes reply)>
      line;

 private:
  sim::ControllerModel model_;
  sim::ProtocolEngine engine_;
  std::vector<std::string> orders_;
};

}  // namespace zelt::test
