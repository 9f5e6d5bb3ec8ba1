#include "link/commands.h"

#include <array>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "diag/log.h"
#include "link/orders.h"

namespace zelt::link {
namespace {

constexpr int kStatusExchanges = 3;
// A controller that stayed silent through the three attempts of one exchange is gone: asking
// again would only hold the caller's thread (a dead line cost 45 s a poll with five).
constexpr int kCounterExchanges = 1;
constexpr int kReadyExchanges = 1;
constexpr uint8_t kReadyReply = 1;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineReplyLen = 80;  // the one reply length that ends at a carriage return
constexpr const char* kSilentCounters = "Lecture codeurs, pas de données venant de VIVOZA";

}  // namespace

std::optional<uint8_t> RawOrder(PortExchange& link, SerialHandle handle, int axis, uint8_t order,
                                int exchanges) {
  const std::array<uint8_t, 2> sent = {AddressByte(axis), order};
  std::array<uint8_t, 1> received{};
  for (int i = 0; i < exchanges; ++i) {
    uint32_t written = 0, countRead = 0;
    link.FlushWriteRead(handle, sent, 2, written, received, 1, countRead);
    if (countRead > 0) return received[0];
  }
  return std::nullopt;
}

std::optional<uint8_t> QueryStatus(PortExchange& link, SerialHandle handle, int axis) {
  return RawOrder(link, handle, axis, StatusQuery, kStatusExchanges);
}

int DeviceReady(PortExchange& link, SerialHandle handle, int axis) {
  const auto status = RawOrder(link, handle, axis, StatusQuery, kReadyExchanges);
  if (!status) return -1;
  return *status == kReadyReply ? 1 : 0;
}

uint8_t ReadEncoder(PortExchange& link, SerialHandle handle, int n, int axis) {
  Log& log = link.log();
  return log.Guard("ReadEncoder", [&] {
    log.TraceEnter("ReadEncoder");
    const auto byte =
        RawOrder(link, handle, axis, static_cast<uint8_t>(CounterByteQuery + n), kCounterExchanges);
    if (!byte) {
      log.LogLine("ReadEncoder", kSilentCounters);
      Raise(kSilentCounters);
    }
    log.LogLine("ReadEncoder", Format("Abyte %d", *byte));
    log.TraceExit("ReadEncoder");
    return *byte;
  });
}

int ReadAlphaDeltaEncoder(PortExchange& link, SerialHandle handle, int32_t& alpha, int32_t& delta) {
  Log& log = link.log();
  log.TraceEnter("ReadAlphaDeltaEncoder");
  int result = 0;
  alpha = 0;
  delta = 0;
  try {
    // Most significant byte first; the sum of the shifted bytes is the two's-complement count.
    for (int n = 3; n >= 0; --n) {
      const int shift = 8 * n;
      alpha =
          static_cast<int32_t>(static_cast<uint32_t>(alpha) +
                               (static_cast<uint32_t>(ReadEncoder(link, handle, n, 0)) << shift));
      delta =
          static_cast<int32_t>(static_cast<uint32_t>(delta) +
                               (static_cast<uint32_t>(ReadEncoder(link, handle, n, 1)) << shift));
    }
  } catch (...) {
    log.LogException("ReadAlphaDeltaEncoder");
    result = -1;
  }
  log.LogLine("ReadAlphaDeltaEncoder", Format(" %d , %d", alpha, delta));
  log.TraceExit("ReadAlphaDeltaEncoder");
  return result;
}

bool StopSlewing(PortExchange& link, SerialHandle handle, int axis) {
  link.log().TraceEnter("StopSlewing");
  const bool answered = RawOrder(link, handle, axis, StopOrder, 1).has_value();
  link.log().TraceExit("StopSlewing");
  return answered;
}

std::string ReplyText(std::span<const uint8_t> received, uint8_t replyLen) {
  const uint8_t first = received.empty() ? 0 : received[0];
  if (replyLen == 0 || first != kAcknowledge) return Format("%d", first);
  std::string text;
  for (size_t i = 1; i <= replyLen && i < received.size(); ++i) {
    if (replyLen == kLineReplyLen && received[i] == kCarriageReturn) break;
    text += static_cast<char>(received[i]);
  }
  return text;
}

bool SendCommand(PortExchange& link, SerialHandle handle, std::span<const uint8_t> payload,
                 uint8_t replyLen, uint8_t axis, std::string& reply) {
  reply.clear();
  CheckRange(replyLen, 0, 254);  // the acknowledge byte must fit the read count too
  const Frame frame = BuildFrame(axis, payload);
  std::array<uint8_t, 256> received{};
  uint32_t written = 0, countRead = 0;
  link.FlushWriteRead(handle, frame, kFrameSize, written, received,
                      static_cast<uint8_t>(replyLen + 1), countRead);
  reply = ReplyText(received, replyLen);
  // A reply cut off before its last data byte is no acknowledgement, whatever its first byte:
  // its tail would be the zeroed buffer.
  return countRead >= replyLen + 1u && received[0] == kAcknowledge;
}

bool SendCommand(PortExchange& link, SerialHandle handle, const FramedOrder& order, uint8_t axis,
                 std::string& reply) {
  return SendCommand(link, handle, order.Payload(), order.replyLen, axis, reply);
}

}  // namespace zelt::link
