// The position read from the controller: the step counters read in step with it, the jump
// check, the conversion into the sky position with the pier side, and the calibration that ties
// a sky position to the counters. The connection's periodic update, the slews and the park all
// read through it, so that there is one reading and one jump count.
//
// Host thread only (the record and the side are written under their locks for other readers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/settings_records.h"
#include "position/counter_position.h"
#include "position/jump_check.h"

namespace zelt {
class Log;
}
namespace zelt::link {
class ControllerLink;
}
namespace zelt::platform {
class Clock;
class SettingsStoreOpener;
}  // namespace zelt::platform

namespace zelt::position {

class PositionTracker;

// Texts the host may receive from a reading.
inline constexpr const char* kUpdateErrorPrefix =
    "Erreur ZELT32, lecture périodique des codeurs -> ";
inline constexpr const char* kPortSilentText =
    "Le port COM ne répond plus, pas de communication avec ZELT32....";
inline constexpr const char* kOutOfStepText =
    "Lecture des codeurs désynchronisée (réponses tardives de ZELT32), position non mise à jour !";
inline constexpr const char* kCalibrationRefusedText = "Calibration refusée, position invalide : ";

// The log place of the reading, the one of the periodic update it is part of.
inline constexpr const char* kReadingPlace = "RetrieveDataAlphaDelta_Internal";

// What the slews need of the reading (a PositionReader in the driver).
class PositionSource {
 public:
  virtual ~PositionSource() = default;
  // One reading of the counters into the position; true (also after a tolerated jump, which
  // keeps the last position). Raises as PositionReader::Update does.
  virtual bool Refresh() = 0;
  // As PositionReader::Calibrate.
  virtual bool Calibrate(double alpha, double delta) = 0;
};

// What the reader works with; everything outlives it.
struct PositionReaderParts {
  Log& log;
  const SettingsRecords& settings;  // the resolutions, pointing rates, directions, mount type
  link::ControllerLink& link;
  PositionTracker& position;
  const platform::Clock& clock;
  const platform::SettingsStoreOpener& settingsStore;  // keeps the pier side for the start-up
  // The Alpha axis is moving (the controller's status, or a backlash take-up pending): the
  // counters then do not stand still for a calibration.
  std::function<bool()> alphaBusy;
  // The current Alpha tracking rate, microsteps per second (kept by the rates, above this layer):
  // the jump check allows for the tracking travel.
  std::function<double()> trackingRate;
};

// One accepted or tolerated reading.
struct PositionUpdate {
  bool accepted = false;  // false: a tolerated jump, nothing stored
  int32_t rawAlpha = 0;
  int32_t rawDelta = 0;
  double updateTime = 0;  // universal date of the reading
  PositionFix fix;        // accepted only
};

class PositionReader final : public PositionSource {
 public:
  explicit PositionReader(const PositionReaderParts& parts) : p_(parts) {}
  PositionReader(const PositionReader&) = delete;
  PositionReader& operator=(const PositionReader&) = delete;

  // Told when the line is found dead or the counters keep jumping, before the error is raised:
  // the connection stops its timers then.
  void OnLineLost(std::function<void()> listener) { lineLost_ = std::move(listener); }

  // Reads both counters, then runs `alongside` (more reading orders of the caller), as one
  // round in step with the controller: repeated once when an exchange was out of step, a late
  // reply being a wrong position reported as true. Then the jump check and, for an accepted
  // reading, the conversion, the pier side (stored when it changes) and the record. Errors
  // are logged and raised behind kUpdateErrorPrefix: kOutOfStepText when the second round is
  // out of step too, kPortSilentText at the first silent exchange and the seventh jump's
  // text (both told to the line-lost listener first).
  PositionUpdate Update(const std::function<void()>& alongside = {});
  bool Refresh() override;

  // Ties the sky position (`alpha` right ascension, `delta` declination, radians) to the
  // current step counters. False when the Alpha axis is busy, or when the counters cannot be
  // read (logged; nothing is calibrated then). Raises kCalibrationRefusedText (nothing changed)
  // for a non-finite value or a declination beyond +-90 degrees, and what the status question
  // raises.
  bool Calibrate(double alpha, double delta) override;

  // Consecutive rejected counter readings; each start-up starts them again.
  uint16_t JumpCount() const { return jump_.count; }
  void RestartJumpCount() { jump_ = {}; }

 private:
  PositionUpdate Read(const std::function<void()>& alongside);
  struct Counters {
    int32_t rawAlpha = 0;
    int32_t rawDelta = 0;
    double alphaTime = 0;  // universal time the Alpha count stands for
  };
  Counters ReadInStep(const std::function<void()>& alongside);
  [[noreturn]] void LineLost(const std::string& text);

  PositionReaderParts p_;
  std::function<void()> lineLost_;
  JumpState jump_;
  double jumpTime_ = 0;  // universal time of the last reading the jump check saw
};

}  // namespace zelt::position
