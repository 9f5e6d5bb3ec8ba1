// The park state: parked (read from the controller at start-up, set when a park ends) and a
// park in progress, with the one-second timer that drives the park's three slews. Flags from
// any thread; the timer on the host's thread (timing/connection_timer.h).
#pragma once

#include <atomic>

#include "timing/connection_timer.h"

namespace zelt::pointing {

class ParkState {
 public:
  explicit ParkState(platform::WindowTimers& timers) : timer_(timers) {}

  bool Parked() const { return parked_.load(); }
  void SetParked(bool parked) { parked_.store(parked); }
  bool Parking() const { return parking_.load(); }
  void SetParking(bool parking) { parking_.store(parking); }

  timing::ConnectionTimer& timer() { return timer_; }  // TTimerPark

 private:
  std::atomic<bool> parked_{false};
  std::atomic<bool> parking_{false};
  timing::ConnectionTimer timer_;
};

}  // namespace zelt::pointing
