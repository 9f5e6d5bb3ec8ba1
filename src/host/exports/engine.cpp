// Motion exports: manual moves and stops, relative moves, speed questions, capabilities,
// the console.
#include "console/console_control.h"
#include "host/driver_state.h"
#include "host/engine_moves.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/out_argument.h"
#include "motion/axis_control.h"
#include "motion/axis_speeds.h"

using zelt::DriverState;
using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::NothingToDo;
using zelt::host::OutArgument;

extern "C" {

Bool8 ZELT_STDCALL InitTelescopeEngineDevice_DLL(zelt::host::EngineCaps* caps) {
  // The constant capability record is copied into the caller's structure; the host reads it as is.
  return HostBool([&] {
    zelt::host::EngineCaps& out = OutArgument(caps);
    DriverState& state = Driver();
    state.log.TraceBegin("InitTelescopeEngine_DLL");
    out = zelt::host::kEngineCaps;
    state.log.TraceEnd("InitTelescopeEngine_DLL");
    return true;
  });
}

Bool8 ZELT_STDCALL CloseEngineTelescopeDevice_DLL() {
  // Nothing to release for the engine, so the export answers 1.
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL MoveEngineDevice_DLL(uint8_t direction, uint8_t speedIndex) {
  return HostBool([&] {
    // MoveEngine swaps the north and south codes when the mount and tube side call for it; the
    // host's direction code is passed in unchanged.
    zelt::host::MoveEngine(Driver(), direction, speedIndex);
    return true;
  });
}

Bool8 ZELT_STDCALL MoveEventEngineDevice_DLL() {
  // The host's move event needs no work here and answers 1.
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL StopTelescopeEngineDevice_DLL(uint8_t stopAlpha, uint8_t stopDelta) {
  return HostBool([&] {
    // Any nonzero byte selects that axis. For example, (1, 0) stops right ascension only and
    // leaves declination running.
    Driver().axes.StopAxes(stopAlpha != 0, stopDelta != 0);
    return true;
  });
}

Bool8 ZELT_STDCALL Stop_ALL_TelescopeEngineDevice_DLL() {
  return HostBool([&] {
    // Both axes stop together, whatever their current motion.
    Driver().axes.StopAllMotion();
    return true;
  });
}

Bool8 ZELT_STDCALL MoveOffsetDirectADEngineDevice_DLL(double alphaOffset, double deltaOffset,
                                                      uint32_t) {
  return HostBool([&] {
    zelt::host::MoveOffsetDirectAD(Driver(), alphaOffset, deltaOffset);
    return true;
  });
}

Bool8 ZELT_STDCALL GetSpeedAlphaEngineDevice_DLL(uint8_t speedKind, int32_t* speed) {
  return HostBool([&] {
    int32_t& out = OutArgument(speed);
    // The slot is both input and output. Its current value goes in as the third argument, and the
    // result overwrites it.
    out = zelt::motion::AlphaSpeedMultiple(Driver().settings.SpeedIntZELT, speedKind, out);
    return true;
  });
}

Bool8 ZELT_STDCALL GetSpeedDeltaEngineDevice_DLL(uint8_t speedKind, int32_t* speed) {
  return HostBool([&] {
    int32_t& out = OutArgument(speed);
    // The declination counterpart works the same way with the host's slot.
    out = zelt::motion::DeltaSpeedMultiple(Driver().settings.SpeedIntZELT, speedKind, out);
    return true;
  });
}

// False while no console exists: the console comes with a connection's start-up.
Bool8 ZELT_STDCALL ShowConsoleEngineDevice_DLL(uint32_t) {
  // The export answers what Show returns.
  return HostBool([] { return Driver().consoleControl.Show(); });
}

Bool8 ZELT_STDCALL ShowSpeedEngineDevice_DLL(uint32_t) {
  // The speed display needs no work and always succeeds.
  return HostBool(NothingToDo);
}

}  // extern "C"
