/*
 * Turns the controller's tracking-state reply into a TrackingReading, copies that reading into the
 * console values, and tells whether the mount was left parked at start-up. ReadTracking's result
 * feeds ApplyTrackingToConsole, which leaves the previous rate fields in place when the reply
 * reported no rate.
 */
#include "connection/tracking_state.h"

#include "link/orders.h"

namespace zelt::connection {

double ControllerRate(const link::TrackingState& state) {
  // Example: timer 1000 and fraction 128 give 256128, so the rate is kTimerClock x 256 / 256128. A
  // sum of 0 returns 0 instead of dividing.
  const double fixedPoint = static_cast<double>(state.rateTimer) * 256 + state.rateFraction;
  // The timer value comes as 24.8 fixed point: three whole bytes and a fraction byte.
  return fixedPoint > 0 ? link::kTimerClock * 256 / fixedPoint : 0.0;
}

TrackingReading ReadTracking(const std::optional<link::TrackingState>& reply, bool dirAlpha) {
  TrackingReading reading;
  if (!reply) return reading;
  if (reply->RateReported()) {
    reading.rateReported = true;
    reading.controllerRate = ControllerRate(*reply);
    // When dirAlpha is false the phase is mirrored within one turn: raw 100 becomes 25500.
    reading.pecIndex = dirAlpha ? reply->pecIndex : kPecIndexTurn - reply->pecIndex;
    reading.indexByte = reply->indexByte;
    const int32_t doubled = 2 * static_cast<int32_t>(reply->nextCorrection);
    // The value is doubled before it is mirrored: raw 100 gives 200, or 25400 when dirAlpha is
    // false.
    reading.nextCorrection = dirAlpha ? doubled : kPecIndexTurn - doubled;
  }
  // Keeps the low four bits only: status 18 gives nibble 2.
  reading.statusNibble = reply->status & 15;
  reading.statusByte = reply->status;
  reading.parkedByte = reply->state;
  return reading;
}

void ApplyTrackingToConsole(diag::InfosConsoleVar& console, const TrackingReading& reading) {
  if (reading.rateReported) {
    console.controllerRate = reading.controllerRate;
    console.indexByte = reading.indexByte;
    console.nextCorrection = reading.nextCorrection;
  }
  console.statusNibble = reading.statusNibble;
  console.statusByte = reading.statusByte;
  console.parkedByte = reading.parkedByte;
}

bool ParkedAtStartup(const std::optional<link::TrackingState>& reply) {
  return reply && reply->state == 1;
}

}  // namespace zelt::connection
