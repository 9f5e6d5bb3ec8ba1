// The 54 functions the host calls, with the host's signatures. 32-bit Windows: stdcall,
// undecorated names (Zelt32_Telescope.def maps each to its decorated name Name@N, N the
// argument bytes, so a signature that does not match the host's does not link).
//
// Types: Bool8 results are one byte, 1 = true; uint8 and uint16 arguments arrive in 4-byte
// slots and are declared with their own type (the ABI reads the low bits of the slot);
// arguments the host passes but the library never reads keep their width in unnamed slots.
// Angles are radians. Every export runs on the host's user-interface thread; none lets a C++
// exception out (host/host_boundary.h).
//
// The harness includes this header for the function types it resolves by name.
#pragma once

#include <cstdint>

#include "host/dll_infos.h"
#include "host/engine_caps.h"
#include "host/host_boundary.h"

#if defined(_WIN32) && !defined(_WIN64)
#define ZELT_STDCALL __stdcall
#else
#define ZELT_STDCALL
#endif

using zelt::host::Bool8;

extern "C" {

// Identification and configuration
void ZELT_STDCALL ReturnDLLinfos(zelt::DLLInfos* infos);
const char16_t* ZELT_STDCALL GetDLLVer();
void ZELT_STDCALL Init_telescope_Panel_DLL(uint32_t, uint32_t, uint32_t);

// Encoder connection
Bool8 ZELT_STDCALL InitCodeursDevice_DLL(int32_t* pollingIntervalMs, int32_t callerHandle,
                                         double latitude, double longitude);
Bool8 ZELT_STDCALL CalibrateCodeursDevice_DLL(double rightAscension, double declination);
Bool8 ZELT_STDCALL CloseCodeursDevice_DLL();
Bool8 ZELT_STDCALL CheckCodeursCodeursDevice_DLL();
Bool8 ZELT_STDCALL GetAlphaCodeursDevice_DLL(double* rightAscension);
Bool8 ZELT_STDCALL GetDeltaCodeursDevice_DLL(double* declination);
Bool8 ZELT_STDCALL GetRAWAlphaDeltaCodeursDevice_DLL(int32_t* rawAlpha, int32_t* rawDelta);
Bool8 ZELT_STDCALL AcceptRawPositionCodeursDevice_DLL();
double ZELT_STDCALL GetRawPositionAlphaInit_arcsecCodeursDevice_DLL();
double ZELT_STDCALL GetRawPositionAlpha_arcsecCodeursDevice_DLL();
double ZELT_STDCALL GetRawPositionDeltaInit_arcsecCodeursDevice_DLL();
double ZELT_STDCALL GetRawPositionDelta_arcsecCodeursDevice_DLL();

// Pointing and mount geometry
Bool8 ZELT_STDCALL InitTelescopeSeekerDevice_DLL(double* targetRightAscension,
                                                 double* targetDeclination, double* latitude,
                                                 double* longitude, double* precision);
Bool8 ZELT_STDCALL Execute_TelescopeSeekerDevice_DLL(uint32_t, uint32_t);
Bool8 ZELT_STDCALL StopSlewing_TelescopeSeekerDevice_DLL();
Bool8 ZELT_STDCALL END_TelescopeSeekerDevice_DLL();
Bool8 ZELT_STDCALL CloseTelescopeSeekerDevice_DLL();
int32_t ZELT_STDCALL GetMount_After_Pointing(double longitude, double targetRightAscension, double);
Bool8 ZELT_STDCALL GermanMount_DLL();
Bool8 ZELT_STDCALL TelescopeOuest_DLL();

// Motion
Bool8 ZELT_STDCALL InitTelescopeEngineDevice_DLL(zelt::host::EngineCaps* caps);
Bool8 ZELT_STDCALL CloseEngineTelescopeDevice_DLL();
Bool8 ZELT_STDCALL MoveEngineDevice_DLL(uint8_t direction, uint8_t speedIndex);
Bool8 ZELT_STDCALL MoveEventEngineDevice_DLL();
Bool8 ZELT_STDCALL StopTelescopeEngineDevice_DLL(uint8_t stopAlpha, uint8_t stopDelta);
Bool8 ZELT_STDCALL Stop_ALL_TelescopeEngineDevice_DLL();
Bool8 ZELT_STDCALL MoveOffsetDirectADEngineDevice_DLL(double alphaOffset, double deltaOffset,
                                                      uint32_t);
Bool8 ZELT_STDCALL GetSpeedAlphaEngineDevice_DLL(uint8_t speedKind, int32_t* speed);
Bool8 ZELT_STDCALL GetSpeedDeltaEngineDevice_DLL(uint8_t speedKind, int32_t* speed);
Bool8 ZELT_STDCALL ShowConsoleEngineDevice_DLL(uint32_t);
Bool8 ZELT_STDCALL ShowSpeedEngineDevice_DLL(uint32_t);

// Rates
Bool8 ZELT_STDCALL ReturnToSideralSpeedEngineDevice_DLL();
Bool8 ZELT_STDCALL SetFreeSpeedDevice_DLL(double alphaRate, double deltaRate);
Bool8 ZELT_STDCALL StopFreeSpeedDevice_DLL();
Bool8 ZELT_STDCALL StartSolarSpeedEngineDevice_DLL();
Bool8 ZELT_STDCALL StartMoonSpeedEngineDevice_DLL();
Bool8 ZELT_STDCALL StartKingDevice_DLL(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t, uint32_t);
Bool8 ZELT_STDCALL StopKingDevice_DLL();
Bool8 ZELT_STDCALL StartPecSpeedEngineDevice_DLL(const double* periods, int32_t periodsHigh,
                                                 const double* phases, int32_t phasesHigh,
                                                 const double* amplitudes, int32_t amplitudesHigh);
Bool8 ZELT_STDCALL StopPec_DLL();
Bool8 ZELT_STDCALL GetKingPEC_DLL(Bool8* kingActive, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t, uint32_t, Bool8* pecActive);
void ZELT_STDCALL GetSpeed_DLL(double* speed1, double* speed2, double* speed3, double* speed4,
                               double* speed5, double* speed6, double* speed7, double* speed8,
                               double* speed9, double* speed10);
Bool8 ZELT_STDCALL GetCurrentSpeedRADevice_DLL(double* speed);
Bool8 ZELT_STDCALL GetCurrentSpeedDECDevice_DLL(double* speed);

// Guiding and park
Bool8 ZELT_STDCALL PulseGuideDevice_DLL(uint16_t alphaSense, uint16_t deltaSense,
                                        uint16_t alphaDurationMs, uint16_t deltaDurationMs);
Bool8 ZELT_STDCALL PulseGuideAscomDevice_DLL(uint16_t alphaSense, uint16_t deltaSense,
                                             uint16_t alphaDurationMs, uint16_t deltaDurationMs);
Bool8 ZELT_STDCALL IsPulseGuidingDevice_DLL();
Bool8 ZELT_STDCALL ParkTel_DLL(double parkHourAngle, double parkDeclination);
Bool8 ZELT_STDCALL UnParkTel_DLL();
Bool8 ZELT_STDCALL IsParkedDevice_DLL(Bool8* parked);
Bool8 ZELT_STDCALL IsParkingDevice_DLL(Bool8* parking);

#if !defined(_WIN32)
// Native library only (the Windows DLL exports exactly the 54 functions above).
// The message of the calling thread's latest failed export call, UTF-8, "" when it succeeded.
const char* Zelt32_LastError();
// Runs the host thread's pending window messages and due window timers; the native harness
// calls it from its idle loop as a Windows host's message loop would.
void Zelt32_PumpMessages();
#endif

}  // extern "C"
