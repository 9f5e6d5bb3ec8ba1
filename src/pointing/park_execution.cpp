#include "pointing/park_execution.h"

#include "common/error.h"
#include "diag/log.h"
#include "pointing/park_state.h"
#include "position/position_reader.h"
#include "position/sidereal.h"

namespace zelt::pointing {

void ParkExecution::Log(const std::string& line) {
  p_.log.LogLine(place_, line);
}

bool ParkExecution::Slew(const ParkTarget& target) {
  double ra = target.ra;
  return p_.slew.Start(ra, target.dec, p_.settings.Latitude, p_.settings.Longitude) !=
         SlewStart::RefreshFailed;
}

void ParkExecution::StopAll() {
  p_.axes.StopAll();
}

void ParkExecution::MarkParked() {
  p_.state.SetParked(true);
  p_.state.SetRestingAway(std::nullopt);
  p_.settings.backlash.Backlash_Activated = p_.state.KeptBacklash();
}

bool ParkExecution::Park(double hourAngle, double declination) {
  place_ = kParkStartPlace;
  p_.log.TraceBegin(kParkStartPlace);
  BacklashSettings& backlash = p_.settings.backlash;
  // During a park the switch is already off: saving it again would keep it off for good.
  if (!p_.state.Parking()) p_.state.KeepBacklash(backlash.Backlash_Activated);
  ticket_ = p_.axes.Decide();
  backlash.Backlash_Activated = false;
  failure_.reset();
  bool started = false;
  try {
    started = p_.state.Sequence().Start(
        hourAngle, declination, position::SiderealAngleNow(p_.clock, p_.settings.Longitude), *this);
  } catch (...) {
    // No park under way: the compensation must not stay off.
    backlash.Backlash_Activated = p_.state.KeptBacklash();
    throw;
  }
  // A stop inside the first slew's start has ended the park already.
  if (p_.state.Parking()) p_.timer.Start();
  p_.settings.park = {hourAngle, declination};
  p_.store.StorePark(p_.settings.park);
  p_.log.TraceEnd(kParkStartPlace);
  return started;
}

void ParkExecution::Tick() {
  ParkSequence& sequence = p_.state.Sequence();
  if (!sequence.Parking()) {
    p_.timer.Stop();
    return;
  }
  place_ = kParkTickPlace;
  if (p_.axes.Revoked(ticket_)) {
    Stop();
    return;
  }
  try {
    // A slew of the park whose second axis failed did not get where the park needs it.
    if (std::optional<std::string> failure = p_.slew.TakeFailure()) Raise(*failure);
    ParkTick tick;
    tick.axesIdle = !p_.slew.Busy();
    tick.siderealAngle = position::SiderealAngleNow(p_.clock, p_.settings.Longitude);
    tick.backlashWasActive = p_.state.KeptBacklash();
    tick.lastDeltaOvershootPositive = p_.backlash.LastDeltaOvershootPositive();
    sequence.Tick(tick, *this);
  } catch (const std::exception& e) {
    // Trying the step again at every tick would keep the host waiting on a park that never
    // ends: the park ends and the host hears of it at its next parking question.
    p_.log.LogException(kParkTickPlace);
    End();
    failure_ = e.what();
    return;
  }
  if (!sequence.Parking()) p_.timer.Stop();
}

void ParkExecution::End() {
  ParkSequence& sequence = p_.state.Sequence();
  p_.timer.Stop();
  if (!sequence.Parking()) return;
  sequence.Reset();
  p_.settings.backlash.Backlash_Activated = p_.state.KeptBacklash();
}

void ParkExecution::Stop() {
  if (p_.state.Sequence().Parking()) p_.log.LogLine(kParkTickPlace, "Park: stopped");
  End();
  failure_.reset();
}

bool ParkExecution::Parking() {
  if (failure_) {
    const std::string failure = *failure_;
    failure_.reset();
    Raise(failure);
  }
  return p_.state.Parking();
}

void ParkExecution::Unpark() {
  p_.log.LogLine(kUnparkPlace, "Enter");
  const ParkSettings park = p_.store.ReadPark();
  // A mount that does not track again is still parked: nothing changes, and the host hears it.
  if (!p_.axes.StartTracking()) Raise(kUnparkRefusedText);
  End();
  failure_.reset();
  p_.settings.park = park;
  p_.settings.backlash.Backlash_Activated = p_.state.KeptBacklash();
  p_.state.SetParked(false);
  // A mount found stopped away from the park rests where it stopped, not on the park.
  const position::RestingPlace rest =
      p_.state.RestingAway().value_or(position::RestingPlace{park.Park_AH, park.Park_Dec});
  p_.state.SetRestingAway(std::nullopt);
  const ParkTarget target =
      ThirdParkTarget(position::SiderealAngleNow(p_.clock, p_.settings.Longitude), rest.hourAngle,
                      rest.declination);
  p_.reader.Calibrate(target.ra, target.dec);
  p_.log.LogLine(kUnparkPlace, "Unpark done");
}

}  // namespace zelt::pointing
