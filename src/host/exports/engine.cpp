// Motion exports: manual moves and stops, relative moves, speed questions, capabilities,
// the console.
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"
#include "motion/engine_caps.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::NotAvailable;
using zelt::host::NothingToDo;

extern "C" {

Bool8 ZELT_STDCALL InitTelescopeEngineDevice_DLL(zelt::EngineCaps* caps) {
  return HostBool([&] { return zelt::InitTelescopeEngine(Driver(), caps); });
}

Bool8 ZELT_STDCALL CloseEngineTelescopeDevice_DLL() {
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL MoveEngineDevice_DLL(uint8_t, uint8_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL MoveEventEngineDevice_DLL() {
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL StopTelescopeEngineDevice_DLL(uint8_t, uint8_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL Stop_ALL_TelescopeEngineDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL MoveOffsetDirectADEngineDevice_DLL(double, double, uint32_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL GetSpeedAlphaEngineDevice_DLL(uint8_t, int32_t*) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL GetSpeedDeltaEngineDevice_DLL(uint8_t, int32_t*) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL ShowConsoleEngineDevice_DLL(uint32_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL ShowSpeedEngineDevice_DLL(uint32_t) {
  return HostBool(NothingToDo);
}

}  // extern "C"
