// Pointing and mount-geometry exports: slews, the side prediction, the mount questions.
#include "diag/log.h"
#include "host/driver_state.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/identification.h"
#include "host/not_available.h"
#include "host/out_argument.h"
#include "pointing/german_rules.h"
#include "pointing/slew_execution.h"
#include "position/sidereal.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::HostCall;
using zelt::host::NothingToDo;
using zelt::host::OutArgument;

extern "C" {

Bool8 ZELT_STDCALL InitTelescopeSeekerDevice_DLL(double* ra, double* dec, double* latitude,
                                                 double* longitude, double* precision) {
  return HostBool([&] {
    // ra stays a writable reference passed to Start as the target. dec, latitude and longitude are
    // read once as plain inputs.
    double& targetRa = OutArgument(ra);
    const double targetDec = OutArgument(dec);
    const double siteLatitude = OutArgument(latitude);
    const double siteLongitude = OutArgument(longitude);
    // The precision slot is bound here but only written once the slew has started.
    double& slewPrecision = OutArgument(precision);
    zelt::DriverState& state = Driver();
    state.log.TraceBegin("");
    const zelt::pointing::SlewStart start =
        state.slewing->Start(targetRa, targetDec, siteLatitude, siteLongitude);
    // On RefreshFailed the export returns 0 early. The precision slot is not written and no
    // TraceEnd line is logged. Every other SlewStart value continues.
    if (start == zelt::pointing::SlewStart::RefreshFailed) return false;
    slewPrecision = zelt::pointing::kSlewPrecision;
    state.log.TraceEnd("");
    return true;
  });
}

Bool8 ZELT_STDCALL Execute_TelescopeSeekerDevice_DLL(uint32_t, uint32_t) {
  // The slew began in InitTelescopeSeekerDevice_DLL, so nothing is left to execute.
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL StopSlewing_TelescopeSeekerDevice_DLL() {
  return HostBool([] {
    // Abort has no result; 1 unless it raises.
    Driver().slewing->Abort();
    return true;
  });
}

Bool8 ZELT_STDCALL END_TelescopeSeekerDevice_DLL() {
  return HostBool([] {
    zelt::DriverState& state = Driver();
    state.log.TraceBegin(zelt::pointing::kSeekerEndPlace);
    // The answer is 1 once no slew is in progress. The logged line records which case applied.
    const bool over = !state.slewing->Slewing();
    state.log.LogLine(zelt::pointing::kSeekerEndPlace,
                      over ? zelt::pointing::kNotSlewingLine : zelt::pointing::kSlewingLine);
    state.log.TraceEnd(zelt::pointing::kSeekerEndPlace);
    return over;
  });
}

Bool8 ZELT_STDCALL CloseTelescopeSeekerDevice_DLL() {
  return HostBool(NothingToDo);
}

int32_t ZELT_STDCALL GetMount_After_Pointing(double longitude, double ra, double) {
  // The host gets 0 when the hour angle or the rule raises.
  return HostCall(int32_t{0}, [&] {
    zelt::DriverState& state = Driver();
    // The hour angle uses the state's clock, the given longitude and the target right ascension.
    // The third argument is never read.
    const double hourAngle =
        static_cast<double>(zelt::position::HourAngle(state.clock, longitude, ra));
    // The German-mount flag, the configured flip hour angle and this hour angle together choose
    // the mount side returned to the host.
    return zelt::pointing::GetMountAfterPointing(state.settings.Monture_Allemande,
                                                 state.settings.geometry.Angle_horaire_Retournement,
                                                 hourAngle);
  });
}

Bool8 ZELT_STDCALL GermanMount_DLL() {
  // The answer is taken from the driver state through GermanMount.
  return HostBool([] { return zelt::GermanMount(Driver()); });
}

Bool8 ZELT_STDCALL TelescopeOuest_DLL() {
  // TelescopeOuest reads the tube side from the driver state.
  return HostBool([] { return zelt::TelescopeOuest(Driver()); });
}

}  // extern "C"
