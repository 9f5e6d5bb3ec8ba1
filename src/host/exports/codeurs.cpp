// Encoder connection exports: start-up, calibration, close, the periodic update and the
// position questions.
#include "host/driver_state.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"
#include "host/out_argument.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::HostCall;
using zelt::host::NotAvailable;
using zelt::host::NothingToDo;
using zelt::host::OutArgument;

// The raw positions the mount does not measure answer 0 arc seconds.
extern "C" {

Bool8 ZELT_STDCALL InitCodeursDevice_DLL(int32_t*, int32_t, double, double) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL CalibrateCodeursDevice_DLL(double, double) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL CloseCodeursDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL CheckCodeursCodeursDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL GetAlphaCodeursDevice_DLL(double* rightAscension) {
  return HostBool([&] {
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
    const zelt::position::PositionRecord record = Driver().position.Position();
    alphaOut = record.RawAlpha;
    deltaOut = record.RawDelta;
    return true;
  });
}

Bool8 ZELT_STDCALL AcceptRawPositionCodeursDevice_DLL() {
  return HostBool(NothingToDo);
}

double ZELT_STDCALL GetRawPositionAlphaInit_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return 0.0; });
}

double ZELT_STDCALL GetRawPositionAlpha_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, NotAvailable);
}

double ZELT_STDCALL GetRawPositionDeltaInit_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return 0.0; });
}

double ZELT_STDCALL GetRawPositionDelta_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return 0.0; });
}

}  // extern "C"
