// Park and unpark driven end to end: ParkTel_DLL's start, the park timer's tick over the three
// slews, and UnParkTel_DLL. Radians. Host thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/settings_records.h"
#include "pointing/park_sequence.h"
#include "pointing/slew_execution.h"

namespace zelt::pointing {

class ParkState;

// What the park keeps outside the driver: the park position in the settings store.
class ParkStore {
 public:
  virtual ~ParkStore() = default;
  virtual void StorePark(const ParkSettings& park) = 0;  // Park_AH, Park_Dec
  virtual ParkSettings ReadPark() = 0;                   // 0 for a value not stored
};

struct ParkParts {
  SettingsRecords& settings;  // the backlash switch, the site, the park position
  const platform::Clock& clock;
  Log& log;
  SlewAxes& axes;
  SlewBacklash& backlash;
  SlewExecution& slew;
  ParkState& state;
  SecondTimer& timer;  // TTimerPark
  ParkStore& store;
  position::PositionSource& reader;  // the unpark calibrates the counters on the park position
};

inline constexpr const char* kUnparkPlace = "UnParkTel_From";
// The controller refused StartTracking or did not answer it: the mount stays parked.
inline constexpr const char* kUnparkRefusedText =
    "Erreur ZELT32, l'axe Alpha n'a pas accepté l'ordre de suivi, la monture reste parquée !";

class ParkExecution final : private ParkActions {
 public:
  explicit ParkExecution(const ParkParts& parts) : p_(parts) {}

  // ParkTel_DLL: the first slew's result. Backlash compensation is off until the park ends (a
  // park asked during a park keeps the switch saved by the first).
  bool Park(double hourAngle, double declination);
  // The park timer's tick; idle means both axes at rest and no slew's second axis to start. A
  // step that raises ends the park; the error is logged and kept for Parking.
  void Tick();
  // UnParkTel_DLL: tracking on, the counters calibrated on the stored park position; a park
  // under way ends. Raises kUnparkRefusedText, nothing else changed, when the controller does
  // not take the tracking order.
  void Unpark();
  // A stop: the park under way ends, not parked, the backlash switch restored, nothing more sent.
  void Stop();
  // IsParkingDevice_DLL: a park under way. Raises, once, the error that ended the last park.
  bool Parking();

 private:
  void Log(const std::string& line) override;
  bool Slew(const ParkTarget& target) override;
  void StopAll() override;
  void MarkParked() override;

  void End();

  ParkParts p_;
  const char* place_ = kParkStartPlace;
  std::optional<std::string> failure_;
  // The park's decision: a stop since then (also one the host's thread did not run) ends it.
  motion::OrderTicket ticket_;
};

}  // namespace zelt::pointing
