// Tracking-rate exports: sidereal, solar, lunar and free rates, King and PEC, rate questions.
// The orders that need the port raise "Commande ZELT32 impossible : pas de connexion !" without
// a connection (motion/rate_control.h).
#include "host/driver_state.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/out_argument.h"
#include "motion/pec_correction.h"
#include "motion/rate_control.h"
#include "motion/tracking_rates.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::HostVoid;
using zelt::host::OutArgument;

extern "C" {

Bool8 ZELT_STDCALL ReturnToSideralSpeedEngineDevice_DLL() {
  return HostBool([] {
    // This is the same order as StopFreeSpeedDevice_DLL; only the place constant passed differs.
    Driver().rates.ReturnToSidereal(zelt::motion::kReturnToSideralPlace);
    return true;
  });
}

Bool8 ZELT_STDCALL SetFreeSpeedDevice_DLL(double alphaRate, double deltaRate) {
  return HostBool([&] {
    // Both rates are passed on as given; they are not checked here.
    Driver().rates.SetFreeRates(alphaRate, deltaRate);
    return true;
  });
}

Bool8 ZELT_STDCALL StopFreeSpeedDevice_DLL() {
  return HostBool([] {
    // Leaving the free rate means a return to sidereal, tagged with its own place constant.
    Driver().rates.ReturnToSidereal(zelt::motion::kStopFreeSpeedPlace);
    return true;
  });
}

Bool8 ZELT_STDCALL StartSolarSpeedEngineDevice_DLL() {
  return HostBool([] {
    // Starting the solar rate has no result; 1 unless StartSolar raises.
    Driver().rates.StartSolar();
    return true;
  });
}

Bool8 ZELT_STDCALL StartMoonSpeedEngineDevice_DLL() {
  return HostBool([] {
    // The lunar rate works the same way as the solar one.
    Driver().rates.StartMoon();
    return true;
  });
}

// The host's eight arguments carry nothing the King rate needs: the site and the position come
// from the connection.
Bool8 ZELT_STDCALL StartKingDevice_DLL(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t, uint32_t) {
  return HostBool([] {
    // StartKing takes no arguments, so the eight host values are dropped here.
    Driver().rates.StartKing();
    return true;
  });
}

Bool8 ZELT_STDCALL StopKingDevice_DLL() {
  return HostBool([] {
    // StopKing's outcome is not reported; 1 unless it raises.
    Driver().rates.StopKing();
    return true;
  });
}

Bool8 ZELT_STDCALL StartPecSpeedEngineDevice_DLL(const double* periods, int32_t periodsHigh,
                                                 const double* phases, int32_t phasesHigh,
                                                 const double* amplitudes, int32_t amplitudesHigh) {
  return HostBool([&] {
    using zelt::motion::OpenArray;
    // Each array arrives as a pointer plus its high value. OpenArray pairs them before StartPec
    // reads the three tables.
    Driver().rates.StartPec(OpenArray(periods, periodsHigh), OpenArray(phases, phasesHigh),
                            OpenArray(amplitudes, amplitudesHigh));
    return true;
  });
}

Bool8 ZELT_STDCALL StopPec_DLL() {
  return HostBool([] {
    // Stopping PEC has no result; 1 unless StopPec raises.
    Driver().rates.StopPec();
    return true;
  });
}

// The six arguments between the two flags are not read: the host passes nothing the library
// needs there.
Bool8 ZELT_STDCALL GetKingPEC_DLL(Bool8* kingActive, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t, uint32_t, Bool8* pecActive) {
  return HostBool([&] {
    // Both flag slots are bound before KingPec runs, so its answer can be written to both at once.
    Bool8& king = OutArgument(kingActive);
    Bool8& pec = OutArgument(pecActive);
    const zelt::motion::KingPecAnswer answer = Driver().rates.KingPec();
    // The flags are written even when answer.result is 0. For example, result 0 with king 1 still
    // sets the host's King flag, and the export returns 0.
    king = answer.king;
    pec = answer.pec;
    return answer.result != 0;
  });
}

void ZELT_STDCALL GetSpeed_DLL(double* tracking, double* guidingDEC, double* correctionPlusAD,
                               double* correctionPlusDEC, double* correctionMinusAD,
                               double* correctionMinusDEC, double* slowAD, double* slowDEC,
                               double* fastAD, double* fastDEC) {
  HostVoid([&] {
    // The order here matches the indices of Speeds(). speeds[0] goes to tracking, and speeds[9]
    // goes to fastDEC.
    double* const outs[10] = {tracking,
                              guidingDEC,
                              correctionPlusAD,
                              correctionPlusDEC,
                              correctionMinusAD,
                              correctionMinusDEC,
                              slowAD,
                              slowDEC,
                              fastAD,
                              fastDEC};
    for (double* out : outs) OutArgument(out);  // every pointer checked before any write
    const std::array<double, 10> speeds = Driver().rates.Speeds();
    // Ten values are written one to one; no slot is skipped.
    for (size_t i = 0; i < speeds.size(); ++i) *outs[i] = speeds[i];
  });
}

Bool8 ZELT_STDCALL GetCurrentSpeedRADevice_DLL(double* ratio) {
  return HostBool([&] {
    double& out = OutArgument(ratio);
    // The current right-ascension speed is written into the host's slot.
    out = Driver().rates.CurrentSpeedRA();
    return true;
  });
}

Bool8 ZELT_STDCALL GetCurrentSpeedDECDevice_DLL(double* rate) {
  return HostBool([&] {
    double& out = OutArgument(rate);
    // The declination speed is written the same way.
    out = Driver().rates.CurrentSpeedDEC();
    return true;
  });
}

}  // extern "C"
