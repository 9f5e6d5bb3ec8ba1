// What the controller's tracking-state reply (TrackingStateQuery, Alpha axis) gives the driver:
// the parked byte at start-up, and at each periodic update with the Alpha axis idle the
// controller's rate, the worm phase PecIndex and the console's PEC fields. Pure functions,
// any thread.
//
// Bytes 1..4 of the reply are the Alpha rate timer value in 24.8 fixed point: N = bytes 1..3
// (most significant first) is the whole part, byte 4 the 256ths. The controller rate is
// therefore 80000000 x 256 / (N x 256 + byte 4) microsteps per second.
#pragma once

#include <cstdint>
#include <optional>

#include "diag/console_values.h"
#include "link/replies.h"

namespace zelt::connection {

// Worm phase units of one worm turn.
inline constexpr int32_t kPecIndexTurn = 25600;

// The controller's Alpha rate, microsteps per second, from a reply that reports a rate
// (RateReported()); 0 for one that does not.
double ControllerRate(const link::TrackingState& state);

struct TrackingReading {
  // Set when the reply was acknowledged and bytes 1..4 are not all 0: then only do the
  // controller rate, PecIndex, the index byte and the next correction change.
  bool rateReported = false;
  double controllerRate = 0;   // microsteps per second
  int32_t pecIndex = 0;        // 0..25600; counted backwards (25600 - raw) when DIR_AD is off
  int32_t indexByte = 0;       // byte 5
  int32_t nextCorrection = 0;  // 2 x bytes 8..9; 25600 minus that when DIR_AD is off
  // Always set: 0 when the reply was not acknowledged.
  int32_t statusNibble = 0;  // byte 10 and 15
  int32_t statusByte = 0;    // byte 10
  int32_t parkedByte = 0;    // byte 11
};

// `reply`: link::ReadTrackingState of the exchange (nothing when not acknowledged).
TrackingReading ReadTracking(const std::optional<link::TrackingState>& reply, bool dirAlpha);

// Writes the reading into the console (caller holds ConsoleLock): the controller rate, index
// byte and next correction only when a rate was reported, the status and parked bytes always.
void ApplyTrackingToConsole(diag::InfosConsoleVar& console, const TrackingReading& reading);

// Start-up: the mount was left parked when the reply was acknowledged and byte 11 is 1.
bool ParkedAtStartup(const std::optional<link::TrackingState>& reply);

}  // namespace zelt::connection
