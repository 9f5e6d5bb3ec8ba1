// Encoder connection exports: start-up, calibration, close, the periodic update and the
// position questions.
#include "host/driver_state.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/out_argument.h"
#include "position/raw_arcsec.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::HostCall;
using zelt::host::NothingToDo;
using zelt::host::OutArgument;

extern "C" {

Bool8 ZELT_STDCALL InitCodeursDevice_DLL(int32_t* pollingIntervalMs, int32_t callerHandle,
                                         double latitude, double longitude) {
  return HostBool([&] {
    // The interval is bound as a reference before start-up, so StartUp writes the host's polling
    // interval straight through it.
    int32_t& interval = OutArgument(pollingIntervalMs);
    return Driver().connection.StartUp(interval, callerHandle, latitude, longitude);
  });
}

Bool8 ZELT_STDCALL CalibrateCodeursDevice_DLL(double rightAscension, double declination) {
  // The export answers whatever Calibrate returns; it is 0 only if Calibrate returns false or
  // raises.
  return HostBool([&] { return Driver().connection.Calibrate(rightAscension, declination); });
}

Bool8 ZELT_STDCALL CloseCodeursDevice_DLL() {
  return HostBool([] {
    // Shutdown has no result, so the export answers 1 unless Shutdown raises.
    Driver().connection.Shutdown();
    return true;
  });
}

Bool8 ZELT_STDCALL CheckCodeursCodeursDevice_DLL() {
  return HostBool([] {
    zelt::DriverState& state = Driver();
    // The trace markers bracket the position update; its result becomes the export's answer.
    state.log.TraceBegin("RetrieveDataAlphaDelta");
    const bool result = state.connection.UpdatePosition();
    state.log.TraceEnd("RetrieveDataAlphaDelta");
    return result;
  });
}

Bool8 ZELT_STDCALL GetAlphaCodeursDevice_DLL(double* rightAscension) {
  return HostBool([&] {
    // Only the right ascension of the current position record is handed out; the call always
    // answers 1 unless it raises.
    OutArgument(rightAscension) = Driver().position.Position().Alpha;
    return true;
  });
}

Bool8 ZELT_STDCALL GetDeltaCodeursDevice_DLL(double* declination) {
  return HostBool([&] {
    OutArgument(declination) = Driver().position.Position().Delta;
    return true;
  });
}

Bool8 ZELT_STDCALL GetRAWAlphaDeltaCodeursDevice_DLL(int32_t* rawAlpha, int32_t* rawDelta) {
  return HostBool([&] {
    int32_t& alphaOut = OutArgument(rawAlpha);
    int32_t& deltaOut = OutArgument(rawDelta);
    // One copy of the record feeds both raw values, so alpha and delta always come from the same
    // reading.
    const zelt::position::PositionRecord record = Driver().position.Position();
    alphaOut = record.RawAlpha;
    deltaOut = record.RawDelta;
    return true;
  });
}

Bool8 ZELT_STDCALL AcceptRawPositionCodeursDevice_DLL() {
  // The host's acceptance needs no work here, so the export always answers 1.
  return HostBool(NothingToDo);
}

// The raw right-ascension arc seconds follow the worm phase PecIndex (PecLock).
double ZELT_STDCALL GetRawPositionAlphaInit_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] {
    zelt::DriverState& state = Driver();
    const int32_t resolution = state.settings.SpeedIntZELT.Resol_AD;
    // Both PEC fields are copied into a RawAlphaArcsec and reset from PecIndex at the axis
    // resolution. Both are then written back, so the next advance starts from this phase.
    state.pec.With([&](zelt::motion::PecState& pec) {
      zelt::position::RawAlphaArcsec raw{pec.RawAlphaArcsec, pec.LastRawPecIndex};
      zelt::position::ResetRawAlphaArcsec(raw, pec.PecIndex, resolution);
      pec.RawAlphaArcsec = raw.RawAlphaArcsec;
      pec.LastRawPecIndex = raw.LastRawPecIndex;
    });
    // Only the reset matters here; the returned value is always 0.
    return 0.0;
  });
}

double ZELT_STDCALL GetRawPositionAlpha_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] {
    zelt::DriverState& state = Driver();
    const int32_t resolution = state.settings.SpeedIntZELT.Resol_AD;
    // The same round trip as the reset, but the advanced arc seconds come back through With as the
    // export's result.
    return state.pec.With([&](zelt::motion::PecState& pec) {
      zelt::position::RawAlphaArcsec raw{pec.RawAlphaArcsec, pec.LastRawPecIndex};
      const double arcsec = zelt::position::AdvanceRawAlphaArcsec(raw, pec.PecIndex, resolution);
      pec.RawAlphaArcsec = raw.RawAlphaArcsec;
      pec.LastRawPecIndex = raw.LastRawPecIndex;
      return arcsec;
    });
  });
}

// The mount measures no raw declination: these answer 0 arc seconds.
double ZELT_STDCALL GetRawPositionDeltaInit_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return 0.0; });
}

double ZELT_STDCALL GetRawPositionDelta_arcsecCodeursDevice_DLL() {
  // The result is always 0 and does not depend on any state.
  return HostCall(0.0, [] { return 0.0; });
}

}  // extern "C"
