// The controller's command set over one open port: raw two-byte orders answered by one byte,
// framed orders through SendCommand, and the link-level operations built on them.
//
// Axis: 0 = Alpha (right ascension), 1 = Delta (declination). Every function runs on the
// calling thread; each exchange is atomic under PortLock, a sequence of exchanges is not (the
// eight reads of ReadAlphaDeltaEncoder may interleave with another thread's orders).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/framed_orders.h"
#include "link/port_exchange.h"

namespace zelt::link {

// A raw order (address byte, order byte >= 0xF0) repeated while no byte comes back, at most
// `exchanges` exchanges (each with its own three attempts). The reply byte, or nothing.
std::optional<uint8_t> RawOrder(PortExchange& link, SerialHandle handle, int axis, uint8_t order,
                                int exchanges);

// StatusQuery, at most three exchanges: 1 when the axis is idle, any other byte while it moves,
// nothing when it does not answer.
std::optional<uint8_t> QueryStatus(PortExchange& link, SerialHandle handle, int axis);

// 1 when the axis reports ready, 0 when it answered something else, -1 when it did not answer
// one exchange (its three attempts).
int DeviceReady(PortExchange& link, SerialHandle handle, int axis);

// Byte n (0 = least significant, ..3) of the axis's step counter, one exchange (three attempts).
// Raises "Lecture codeurs, pas de données venant de VIVOZA" when the controller is silent.
uint8_t ReadEncoder(PortExchange& link, SerialHandle handle, int n, int axis);

// Both signed 32-bit step counters, read most significant byte first, alternating the axes,
// each axis's least significant byte followed by the byte above it read again (and the upper two
// when that byte is at its wrap), so that a carry during the reading does not join two counts:
// ten exchanges, at most fourteen. 0 on success; -1 when a read failed (logged, not raised), the
// bytes assembled so far staying in alpha and delta. `alphaTime`, when given, receives the
// clock's universal time at which the order for the Alpha counter's least significant byte went
// out (its answered attempt): the controller answers with the count it holds as the order
// arrives, so that is the instant the Alpha count stands for, several exchanges into the reading
// and before a late reply.
int ReadAlphaDeltaEncoder(PortExchange& link, SerialHandle handle, int32_t& alpha, int32_t& delta,
                          double* alphaTime = nullptr);

// StopOrder: true when the controller answered, whatever the byte.
bool StopSlewing(PortExchange& link, SerialHandle handle, int axis);

// The reply text of a framed order from the received buffer (acknowledge byte first): the
// replyLen data bytes when acknowledged and replyLen > 0 (for replyLen 80 up to the first
// carriage return), else the first byte in decimal digits. `received` holds at least
// replyLen + 1 bytes.
std::string ReplyText(std::span<const uint8_t> received, uint8_t replyLen);

// One framed order (payload: order byte and up to five arguments; replyLen 0..254). `reply`
// receives the reply text ("0" when the controller is silent). Returns true when the order was
// acknowledged: the first reply byte is the acknowledge and all replyLen data bytes arrived
// (a cut-off reply is not acknowledged, though its text is still built as above). Raises only
// what FlushWriteRead raises.
bool SendCommand(PortExchange& link, SerialHandle handle, std::span<const uint8_t> payload,
                 uint8_t replyLen, uint8_t axis, std::string& reply);
bool SendCommand(PortExchange& link, SerialHandle handle, const FramedOrder& order, uint8_t axis,
                 std::string& reply);

}  // namespace zelt::link
