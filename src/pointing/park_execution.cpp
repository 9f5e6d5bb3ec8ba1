#include "pointing/park_execution.h"

#include "diag/log.h"
#include "pointing/park_state.h"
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
  p_.settings.backlash.Backlash_Activated = p_.settings.backlash.savedActivated;
}

bool ParkExecution::Park(double hourAngle, double declination) {
  place_ = kParkStartPlace;
  p_.log.TraceBegin(kParkStartPlace);
  BacklashSettings& backlash = p_.settings.backlash;
  backlash.savedActivated = backlash.Backlash_Activated;
  backlash.Backlash_Activated = false;
  bool started = false;
  try {
    started = p_.state.Sequence().Start(
        hourAngle, declination, position::SiderealAngleNow(p_.clock, p_.settings.Longitude), *this);
  } catch (...) {
    // No park under way: the compensation must not stay off.
    backlash.Backlash_Activated = backlash.savedActivated;
    throw;
  }
  p_.timer.Start();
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
  ParkTick tick;
  tick.axesIdle = !p_.axes.AxisBusy(0) && !p_.axes.AxisBusy(1);
  tick.siderealAngle = position::SiderealAngleNow(p_.clock, p_.settings.Longitude);
  tick.backlashWasActive = p_.settings.backlash.savedActivated;
  tick.lastDeltaOvershootPositive = p_.backlash.LastDeltaOvershootPositive();
  sequence.Tick(tick, *this);
  if (!sequence.Parking()) p_.timer.Stop();
}

void ParkExecution::Unpark() {
  p_.log.LogLine(kUnparkPlace, "Enter");
  const ParkSettings park = p_.store.ReadPark();
  p_.settings.park = park;
  p_.axes.StartTracking();
  p_.settings.backlash.Backlash_Activated = p_.settings.backlash.savedActivated;
  p_.state.SetParked(false);
  const ParkTarget target = ThirdParkTarget(
      position::SiderealAngleNow(p_.clock, p_.settings.Longitude), park.Park_AH, park.Park_Dec);
  p_.store.Calibrate(target.ra, target.dec);
  p_.log.LogLine(kUnparkPlace, "Unpark done");
}

}  // namespace zelt::pointing
