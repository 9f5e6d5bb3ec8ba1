// Pulse-guiding and park exports.
#include "host/driver_state.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/out_argument.h"
#include "motion/pulse_guiding.h"

using zelt::host::Driver;
using zelt::host::HostBool;

extern "C" {

Bool8 ZELT_STDCALL PulseGuideDevice_DLL(uint16_t alphaSense, uint16_t deltaSense,
                                        uint16_t alphaDurationMs, uint16_t deltaDurationMs) {
  return HostBool([&] {
    // PulseGuide's own outcome is not passed on; the export answers 1 unless it raises.
    Driver().pulses.PulseGuide(alphaSense, deltaSense, alphaDurationMs, deltaDurationMs);
    return true;
  });
}

Bool8 ZELT_STDCALL PulseGuideAscomDevice_DLL(uint16_t alphaSense, uint16_t deltaSense,
                                             uint16_t alphaDurationMs, uint16_t deltaDurationMs) {
  return HostBool([&] {
    // Unlike the plain variant, the ASCOM variant answers PulseGuideAscom's own boolean.
    return Driver().pulses.PulseGuideAscom(alphaSense, deltaSense, alphaDurationMs,
                                           deltaDurationMs);
  });
}

Bool8 ZELT_STDCALL IsPulseGuidingDevice_DLL() {
  // The answer is 1 while a pulse is in progress.
  return HostBool([&] { return Driver().pulses.IsPulseGuiding(); });
}

Bool8 ZELT_STDCALL ParkTel_DLL(double hourAngle, double declination) {
  // Parking goes through the parking object, and its boolean is the export's answer.
  return HostBool([&] { return Driver().parking->Park(hourAngle, declination); });
}

Bool8 ZELT_STDCALL UnParkTel_DLL() {
  return HostBool([] {
    // Unpark has no result; 1 unless it raises.
    Driver().parking->Unpark();
    return true;
  });
}

Bool8 ZELT_STDCALL IsParkedDevice_DLL(Bool8* parked) {
  return HostBool([&] {
    // The parked flag comes from state.park, while parking progress comes from state.parking.
    zelt::host::OutArgument(parked) = Driver().park.Parked() ? 1 : 0;
    return true;
  });
}

Bool8 ZELT_STDCALL IsParkingDevice_DLL(Bool8* parking) {
  return HostBool([&] {
    // The flag is written as 1 or 0 so the host's one-byte boolean holds nothing else.
    zelt::host::OutArgument(parking) = Driver().parking->Parking() ? 1 : 0;
    return true;
  });
}

}  // extern "C"
