/*
 * Splits the received bytes into orders, runs each one through the controller model and shapes the
 * reply with the armed faults. ProtocolEngine::Feed passes each byte to FrameParser. When a two-
 * or nine-byte order completes, HeldBack decides whether a fault keeps it from the controller, and
 * Execute names it, extracts its arguments and asks the model for the reply. The faults that alter
 * the reply are applied last. The attempt count lives across orders, so Reset and a change of
 * faults clear it.
 */
#include "sim/protocol.h"

#include <utility>

#include "common/format.h"
#include "link/orders.h"

namespace zelt::sim {
namespace {

bool IsAddress(uint8_t byte) {
  return byte == link::AddressByte(link::kAlphaAxis) || byte == link::AddressByte(link::kDeltaAxis);
}

constexpr uint8_t kFirstRawOrder = 0xF0;

}  // namespace

std::optional<std::vector<uint8_t>> FrameParser::Feed(uint8_t byte, int64_t nowUs) {
  // The gap is measured from the previous byte, not from the order's first byte, so a slow but
  // steady sender keeps its order. The stale order is dropped before this byte is judged, so the
  // byte may still start a new order.
  if (!pending_.empty() && nowUs - lastUs_ > gapUs_) pending_.clear();
  lastUs_ = nowUs;
  if (IsAddress(byte)) {
    pending_.assign(1, byte);
    return std::nullopt;
  }
  if (pending_.empty()) return std::nullopt;
  // Only the byte straight after the address can make a raw order; a byte of 0xF0 or above later
  // in a frame fails the 0x80 test below and drops the order.
  if (pending_.size() == 1 && byte >= kFirstRawOrder) {
    std::vector<uint8_t> order{pending_[0], byte};
    pending_.clear();
    return order;
  }
  if (byte >= 0x80) {
    pending_.clear();
    return std::nullopt;
  }
  pending_.push_back(byte);
  if (pending_.size() < link::kFrameSize) return std::nullopt;
  return std::exchange(pending_, {});
}

ProtocolEngine::ProtocolEngine(ControllerModel& model, const FaultOptions& faults, int64_t gapUs)
    : model_(model), faults_(faults), parser_(gapUs) {}

void ProtocolEngine::Reset() {
  parser_.Reset();
  lastBytes_.clear();
  attempts_ = 0;
}

void ProtocolEngine::SetFaults(const FaultOptions& faults) {
  if (faults == faults_) return;
  faults_ = faults;
  lastBytes_.clear();
  attempts_ = 0;
}

std::optional<Exchange> ProtocolEngine::Feed(uint8_t byte, int64_t nowUs) {
  auto bytes = parser_.Feed(byte, nowUs);
  if (!bytes) return std::nullopt;
  Exchange exchange;
  exchange.timeUs = nowUs;
  exchange.axis = (*bytes)[0] - link::kAddressBase;
  exchange.bytes = std::move(*bytes);
  // HeldBack runs before Execute, so a held-back order is still named and logged, but the model
  // never sees it and its reply stays empty.
  exchange.answered = !HeldBack(exchange);
  Execute(exchange, nowUs);
  // The stray byte is inserted before truncation and garbling, so a partialBytes limit counts the
  // stray byte and garbling flips it too.
  if (faults_.strayBeforeAck && exchange.bytes[1] == link::MoveSteps && !exchange.reply.empty() &&
      exchange.reply.front() == link::kAcknowledge)
    exchange.reply.insert(exchange.reply.begin(), kStrayByte);
  if (faults_.partialBytes >= 0 && exchange.reply.size() > size_t(faults_.partialBytes))
    exchange.reply.resize(faults_.partialBytes);
  if (faults_.garble)
    for (uint8_t& b : exchange.reply) b ^= 0x01;
  return exchange;
}

bool ProtocolEngine::HeldBack(const Exchange& exchange) {
  if (exchange.axis == faults_.silentAxis) return true;
  if (faults_.answerOnAttempt <= 1) return false;
  // With answerOnAttempt 3, the same frame sent three times in a row is held back twice and
  // answered the third time. Any different order in between restarts the count at 1.
  attempts_ = exchange.bytes == lastBytes_ ? attempts_ + 1 : 1;
  lastBytes_ = exchange.bytes;
  if (attempts_ < faults_.answerOnAttempt) return true;
  attempts_ = 0;
  lastBytes_.clear();
  return false;
}

void ProtocolEngine::Execute(Exchange& exchange, int64_t nowUs) {
  const std::vector<uint8_t>& bytes = exchange.bytes;
  if (bytes.size() == 2) {
    exchange.name = link::OrderName(bytes[1]);
    if (exchange.name.empty()) exchange.name = "UnknownOrder";
    if (bytes[1] >= link::CounterByteQuery && bytes[1] <= link::CounterByteQuery + 3)
      exchange.arguments = {static_cast<uint8_t>(bytes[1] - link::CounterByteQuery)};
    if (exchange.answered) exchange.reply = {model_.RawOrder(exchange.axis, bytes[1], nowUs)};
    return;
  }
  const link::DecodedFrame frame =
      link::DecodeFrame(std::span<const uint8_t, link::kFrameSize>(bytes.data(), link::kFrameSize));
  exchange.name = link::OrderName(frame.order);
  if (!frame.checksumOk || exchange.name.empty()) {
    exchange.name = frame.checksumOk ? "UnknownOrder" : "BadChecksum";
    exchange.arguments = bytes;
    if (exchange.answered) exchange.reply = {link::kRefused};
    return;
  }
  exchange.arguments.assign(frame.arguments.begin(),
                            frame.arguments.begin() + link::ArgumentCount(frame.order));
  if (exchange.answered && (faults_.nak || exchange.name == faults_.nakOrder)) {
    exchange.refused = true;
    exchange.reply = {link::kRefused};
    return;
  }
  if (exchange.answered)
    exchange.reply = model_.FramedOrder(exchange.axis, frame.order, frame.arguments, nowUs);
}

std::string OrderLogLine(const Exchange& exchange) {
  std::string line = Format("%d %d %s", exchange.timeUs, exchange.axis, exchange.name);
  for (uint8_t b : exchange.arguments) line += Format(" %02X", b);
  if (!exchange.answered) line += " unanswered";
  if (exchange.refused) line += " refused";
  return line;
}

}  // namespace zelt::sim
