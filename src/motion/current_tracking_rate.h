// The current Alpha tracking rate, microsteps per second: the configured sidereal rate
// (SpeedIntZELT.V_Sideral_AD) at each connection start-up, then what the rate orders set (back
// to sidereal, solar, lunar). The base of the King and PEC update, the divisor of the measured
// Alpha rate and the first of GetSpeed_DLL's rates. The settings keep the configured guide
// rate (SpeedIntZELT.V_Guidage_AD) apart, as the setup dialog and the saved files show it.
//
// Written on the host thread; read from any thread.
#pragma once

#include <atomic>

namespace zelt::motion {

class CurrentTrackingRate {
 public:
  CurrentTrackingRate() = default;
  explicit CurrentTrackingRate(double rate) : rate_(rate) {}

  double Get() const { return rate_.load(std::memory_order_relaxed); }
  void Set(double rate) { rate_.store(rate, std::memory_order_relaxed); }

 private:
  std::atomic<double> rate_{0};
};

}  // namespace zelt::motion
