// The park state: parked (read from the controller at start-up, set when a park ends), the park
// sequence in progress, and the one-second timer that drives the park's three slews. The parked
// flag from any thread; the sequence and the timer on the host's thread
// (timing/connection_timer.h).
#pragma once

#include <atomic>
#include <optional>

#include "pointing/park_sequence.h"
#include "position/parked_position.h"
#include "timing/connection_timer.h"

namespace zelt::pointing {

class ParkState {
 public:
  explicit ParkState(platform::WindowTimers& timers) : timer_(timers) {}

  bool Parked() const { return parked_.load(); }
  void SetParked(bool parked) { parked_.store(parked); }
  // A park runs: from ParkTel_DLL until the third slew has ended. Host thread.
  bool Parking() const { return sequence_.Parking(); }
  // Connection start: no park under way.
  void ResetParking() { sequence_.Reset(); }

  // The backlash switch a park turns off while it runs and sets back when it ends: taken when a
  // park starts, and whenever the switch's setting changes (start-up, setup, INDI options) so
  // that a park ending afterwards sets the new one. Host thread.
  void KeepBacklash(bool activated) { keptBacklash_ = activated; }
  bool KeptBacklash() const { return keptBacklash_; }

  // Where the mount rests when the start-up found it "parked" away from the park position (its
  // tracking stopped by a stop of everything): the unpark calibrates there, not on the park.
  // Cleared when a park ends and by the unpark. Host thread.
  void SetRestingAway(std::optional<position::RestingPlace> place) { restingAway_ = place; }
  const std::optional<position::RestingPlace>& RestingAway() const { return restingAway_; }

  ParkSequence& Sequence() { return sequence_; }
  timing::ConnectionTimer& timer() { return timer_; }  // TTimerPark

 private:
  std::atomic<bool> parked_{false};
  ParkSequence sequence_;
  timing::ConnectionTimer timer_;
  bool keptBacklash_ = false;
  std::optional<position::RestingPlace> restingAway_;
};

}  // namespace zelt::pointing
