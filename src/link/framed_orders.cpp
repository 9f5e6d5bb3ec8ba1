/*
 * Builds each catalogue entry as a FramedOrder: the order byte in bytes[0], its arguments after
 * it, and the reply length SendCommand waits for. Every factory goes through Make, so size counts
 * the order byte plus the arguments, from 1 to 6.
 */
#include "link/framed_orders.h"

#include <initializer_list>

namespace zelt::link::framed {
namespace {

FramedOrder Make(Order order, uint8_t replyLen, std::initializer_list<uint8_t> arguments = {}) {
  FramedOrder framed;
  framed.bytes[0] = order;
  // size starts at 1 from the struct default, so the first argument lands in bytes[1]; at most
  // five arguments fit.
  for (uint8_t a : arguments) framed.bytes[framed.size++] = a;
  framed.replyLen = replyLen;
  return framed;
}

}  // namespace

FramedOrder VersionQuery() {
  return Make(link::VersionQuery, 14);
}
FramedOrder ParameterBlockQuery() {
  return Make(link::ParameterBlockQuery, 48);
}
FramedOrder TrackingStateQuery() {
  return Make(link::TrackingStateQuery, 11);
}
FramedOrder MemoryByteQuery(uint8_t address) {
  return Make(link::MemoryByteQuery, 1, {address});
}
FramedOrder MemoryByteWrite(uint8_t address, uint8_t value, uint8_t next) {
  return Make(link::MemoryByteWrite, 0, {address, value, next});
}
FramedOrder MemoryLongWrite(uint8_t address, uint32_t value) {
  // The value goes out most significant byte first, though the parameter block read back holds
  // timers least significant byte first.
  const auto v = BigEndian32(value);
  return Make(link::MemoryLongWrite, 0, {address, v[0], v[1], v[2], v[3]});
}
FramedOrder MoveSteps(int32_t steps) {
  // EncodeStepCount raises for INT32_MIN; the sign rides in bit 7 of the first argument.
  const auto a = EncodeStepCount(steps);
  return Make(link::MoveSteps, 0, {a[0], a[1], a[2], a[3]});
}
FramedOrder SetRate(double rate) {
  // A rate whose timer does not fit 1..2^32-1 raises before any order is built.
  return SetRate(EncodeRate(rate));
}
FramedOrder SetRate(const Arguments& a) {
  // Four timer bytes, most significant first, then 1 for a positive rate and 0 otherwise.
  return Make(link::SetRate, 0, {a[0], a[1], a[2], a[3], a[4]});
}
FramedOrder NominalRate() {
  return Make(link::NominalRate, 0);
}
FramedOrder StartTracking() {
  return Make(link::StartTracking, 0);
}
FramedOrder StopTracking() {
  return Make(link::StopTracking, 0);
}
FramedOrder PecErase() {
  return Make(link::PecErase, 0);
}
FramedOrder PecRecord() {
  return Make(link::PecRecord, 0);
}
FramedOrder ManualMoveX() {
  return Make(link::ManualMoveX, 0);
}
FramedOrder ManualMoveW() {
  return Make(link::ManualMoveW, 0);
}
FramedOrder ManualMoveG() {
  return Make(link::ManualMoveG, 0);
}
FramedOrder ManualMoveF() {
  return Make(link::ManualMoveF, 0);
}
FramedOrder ManualMoveD() {
  return Make(link::ManualMoveD, 0);
}
FramedOrder ManualMoveQ() {
  return Make(link::ManualMoveQ, 0);
}

}  // namespace zelt::link::framed
