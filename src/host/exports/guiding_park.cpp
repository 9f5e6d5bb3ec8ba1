// Pulse-guiding and park exports.
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"
#include "motion/pulse_guiding.h"
#include "pointing/park_queries.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::NotAvailable;

extern "C" {

Bool8 ZELT_STDCALL PulseGuideDevice_DLL(uint16_t alphaSense, uint16_t deltaSense,
                                        uint16_t alphaDurationMs, uint16_t deltaDurationMs) {
  return HostBool([&] {
    return zelt::motion::PulseGuide(Driver(), alphaSense, deltaSense, alphaDurationMs,
                                    deltaDurationMs);
  });
}

Bool8 ZELT_STDCALL PulseGuideAscomDevice_DLL(uint16_t alphaSense, uint16_t deltaSense,
                                             uint16_t alphaDurationMs, uint16_t deltaDurationMs) {
  return HostBool([&] {
    return zelt::motion::PulseGuideAscom(Driver(), alphaSense, deltaSense, alphaDurationMs,
                                         deltaDurationMs);
  });
}

Bool8 ZELT_STDCALL IsPulseGuidingDevice_DLL() {
  return HostBool([&] { return zelt::motion::IsPulseGuiding(Driver()); });
}

Bool8 ZELT_STDCALL ParkTel_DLL(double, double) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL UnParkTel_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL IsParkedDevice_DLL(Bool8* parked) {
  return HostBool([&] { return zelt::IsParked(Driver(), parked); });
}

Bool8 ZELT_STDCALL IsParkingDevice_DLL(Bool8* parking) {
  return HostBool([&] { return zelt::IsParking(Driver(), parking); });
}

}  // extern "C"
