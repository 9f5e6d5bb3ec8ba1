#include "link/commands.h"

#include <array>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "diag/log.h"
#include "link/orders.h"
#include "platform/clock.h"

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

// The two's-complement count of the four bytes, least significant first.
uint32_t JoinCounter(const std::array<uint8_t, 4>& bytes) {
  uint32_t count = 0;
  for (int n = 3; n >= 0; --n) count = (count << 8) | bytes[n];
  return count;
}

// A byte at its wrap: a carry into the byte above it may have come with it.
bool AtWrap(uint8_t byte) {
  return byte == 0x00 || byte == 0xFF;
}

// The counter's bytes come one order each while the axis may move: a carry into byte n between
// its read and the read of byte n-1 joins two counts 256^n steps apart (across the third byte a
// fourteenth of a turn, which passes the jump check). Byte n is read again (`again`) after byte
// n-1; when it moved by one, byte n-1 tells on which side of the carry it was read: just past
// its wrap (byte 0 within half a wrap of it), it was read after the carry, and the count is
// 256^n steps on in that sense. Otherwise the reading stands as read: with no carry exact, and
// an axis crossing several wraps between the reads is at pointing speed, its count as exact as
// a moving axis's can be.
int32_t CarryAcross(const std::array<uint8_t, 4>& bytes, int n, uint8_t again) {
  const uint8_t below = bytes[n - 1];
  const int32_t step = static_cast<int32_t>(1u << (8 * n));
  const bool pastForward = n == 1 ? below < 0x80 : below == 0x00;
  const bool pastBackward = n == 1 ? below >= 0x80 : below == 0xFF;
  if (again == static_cast<uint8_t>(bytes[n] + 1) && pastForward) return step;
  if (again == static_cast<uint8_t>(bytes[n] - 1) && pastBackward) return -step;
  return 0;
}

// The universal time at which this thread's last order on `link` was written.
double LastOrderTime(PortExchange& link) {
  const platform::Clock& clock = link.clock();
  const double now = clock.UtcNow();
  const int64_t written = link.LastWriteCounter();
  if (written == 0) return now;
  const double agoUs =
      static_cast<double>(clock.PerformanceCounter() - written) * link.log().CounterScale();
  return now - agoUs / 86400e6;
}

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

int ReadAlphaDeltaEncoder(PortExchange& link, SerialHandle handle, int32_t& alpha, int32_t& delta,
                          double* alphaTime) {
  Log& log = link.log();
  log.TraceEnter("ReadAlphaDeltaEncoder");
  int result = 0;
  std::array<std::array<uint8_t, 4>, 2> bytes{};
  std::array<int32_t, 2> carries{};
  try {
    // Most significant byte first, alternating the axes; each axis's least significant byte
    // last, followed by the reads again of the bytes above it.
    for (int n = 3; n >= 1; --n)
      for (int axis = 0; axis < 2; ++axis) bytes[axis][n] = ReadEncoder(link, handle, n, axis);
    for (int axis = 0; axis < 2; ++axis) {
      bytes[axis][0] = ReadEncoder(link, handle, 0, axis);
      if (axis == kAlphaAxis && alphaTime != nullptr) *alphaTime = LastOrderTime(link);
      for (int n = 1; n <= 3; ++n) {
        carries[axis] += CarryAcross(bytes[axis], n, ReadEncoder(link, handle, n, axis));
        if (n < 3 && !AtWrap(bytes[axis][n])) break;
      }
    }
  } catch (...) {
    log.LogException("ReadAlphaDeltaEncoder");
    result = -1;
  }
  alpha = static_cast<int32_t>(JoinCounter(bytes[0]) + static_cast<uint32_t>(carries[0]));
  delta = static_cast<int32_t>(JoinCounter(bytes[1]) + static_cast<uint32_t>(carries[1]));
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
