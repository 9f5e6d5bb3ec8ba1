// The simulator's protocol engine driven byte by byte at times the test chooses, with the
// orders built by the driver's own codec.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "link/orders.h"
#include "sim/controller_model.h"
#include "sim/protocol.h"

namespace zelt::test {

class SimWire {
 public:
  explicit SimWire(const sim::FaultOptions& faults = {}) : engine_(model_, faults) {}

  sim::ControllerModel& model() { return model_; }
  sim::ProtocolEngine& engine() { return engine_; }

  // Feeds the bytes, all received at `nowUs`; returns the replies they produced, in order.
  std::vector<uint8_t> Send(const std::vector<uint8_t>& bytes, int64_t nowUs) {
    std::vector<uint8_t> replies;
    for (uint8_t b : bytes)
      if (auto exchange = engine_.Feed(b, nowUs)) {
        replies.insert(replies.end(), exchange->reply.begin(), exchange->reply.end());
        exchanges_.push_back(*exchange);
      }
    return replies;
  }

  static std::vector<uint8_t> Frame(int axis, std::initializer_list<uint8_t> payload) {
    const std::vector<uint8_t> bytes(payload);
    const link::Frame frame = link::BuildFrame(axis, bytes);
    return {frame.begin(), frame.end()};
  }

  std::vector<uint8_t> Framed(int axis, std::initializer_list<uint8_t> payload, int64_t nowUs) {
    return Send(Frame(axis, payload), nowUs);
  }

  std::vector<uint8_t> Raw(int axis, uint8_t order, int64_t nowUs) {
    return Send({link::AddressByte(axis), order}, nowUs);
  }

  // Every order completed so far.
  const std::vector<sim::Exchange>& exchanges() const { return exchanges_; }

 private:
  sim::ControllerModel model_;
  sim::ProtocolEngine engine_;
  std::vector<sim::Exchange> exchanges_;
};

}  // namespace zelt::test
