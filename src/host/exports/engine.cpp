// Motion exports: manual moves and stops, relative moves, speed questions, capabilities,
// the console.
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"
#include "motion/axis_speeds.h"
#include "motion/engine_caps.h"
#include "motion/manual_moves.h"
#include "motion/relative_moves.h"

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

Bool8 ZELT_STDCALL MoveEngineDevice_DLL(uint8_t direction, uint8_t speedIndex) {
  return HostBool([&] { return zelt::motion::MoveEngine(Driver(), direction, speedIndex); });
}

Bool8 ZELT_STDCALL MoveEventEngineDevice_DLL() {
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL StopTelescopeEngineDevice_DLL(uint8_t stopAlpha, uint8_t stopDelta) {
  return HostBool(
      [&] { return zelt::motion::StopTelescopeEngine(Driver(), stopAlpha != 0, stopDelta != 0); });
}

Bool8 ZELT_STDCALL Stop_ALL_TelescopeEngineDevice_DLL() {
  return HostBool([&] { return zelt::motion::StopAllTelescopeEngine(Driver()); });
}

Bool8 ZELT_STDCALL MoveOffsetDirectADEngineDevice_DLL(double alphaOffset, double deltaOffset,
                                                      uint32_t) {
  return HostBool(
      [&] { return zelt::motion::MoveOffsetDirectAD(Driver(), alphaOffset, deltaOffset); });
}

Bool8 ZELT_STDCALL GetSpeedAlphaEngineDevice_DLL(uint8_t speedKind, int32_t* speed) {
  return HostBool([&] { return zelt::motion::GetSpeedAlpha(Driver(), speedKind, speed); });
}

Bool8 ZELT_STDCALL GetSpeedDeltaEngineDevice_DLL(uint8_t speedKind, int32_t* speed) {
  return HostBool([&] { return zelt::motion::GetSpeedDelta(Driver(), speedKind, speed); });
}

Bool8 ZELT_STDCALL ShowConsoleEngineDevice_DLL(uint32_t) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL ShowSpeedEngineDevice_DLL(uint32_t) {
  return HostBool(NothingToDo);
}

}  // extern "C"
