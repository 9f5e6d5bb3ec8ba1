// Tracking-rate exports: sidereal, solar, lunar and free rates, King and PEC, rate questions.
#include "host/exports/exports.h"
#include "host/not_available.h"

using zelt::host::HostBool;
using zelt::host::HostVoid;
using zelt::host::NotAvailable;

extern "C" {

Bool8 ZELT_STDCALL ReturnToSideralSpeedEngineDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL SetFreeSpeedDevice_DLL(double, double) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StopFreeSpeedDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StartSolarSpeedEngineDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StartMoonSpeedEngineDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StartKingDevice_DLL(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t, uint32_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StopKingDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StartPecSpeedEngineDevice_DLL(const double*, int32_t, const double*, int32_t,
                                                 const double*, int32_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL StopPec_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL GetKingPEC_DLL(Bool8*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t, Bool8*) {
  return HostBool(NotAvailable);
}

void ZELT_STDCALL GetSpeed_DLL(double*, double*, double*, double*, double*, double*, double*,
                               double*, double*, double*) {
  HostVoid(NotAvailable);
}

Bool8 ZELT_STDCALL GetCurrentSpeedRADevice_DLL(double*) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL GetCurrentSpeedDECDevice_DLL(double*) {
  return HostBool(NotAvailable);
}

}  // extern "C"
