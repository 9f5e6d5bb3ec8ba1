// Encoder connection exports: start-up, calibration, close, the periodic update and the
// position questions.
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"
#include "position/position_queries.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::HostCall;
using zelt::host::NotAvailable;
using zelt::host::NothingToDo;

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
  return HostBool([&] { return zelt::GetAlphaCodeurs(Driver(), rightAscension); });
}

Bool8 ZELT_STDCALL GetDeltaCodeursDevice_DLL(double* declination) {
  return HostBool([&] { return zelt::GetDeltaCodeurs(Driver(), declination); });
}

Bool8 ZELT_STDCALL GetRAWAlphaDeltaCodeursDevice_DLL(int32_t* rawAlpha, int32_t* rawDelta) {
  return HostBool([&] { return zelt::GetRawAlphaDeltaCodeurs(Driver(), rawAlpha, rawDelta); });
}

Bool8 ZELT_STDCALL AcceptRawPositionCodeursDevice_DLL() {
  return HostBool(NothingToDo);
}

double ZELT_STDCALL GetRawPositionAlphaInit_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return zelt::GetRawPositionAlphaInitArcsec(Driver()); });
}

double ZELT_STDCALL GetRawPositionAlpha_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, NotAvailable);
}

double ZELT_STDCALL GetRawPositionDeltaInit_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return zelt::GetRawPositionDeltaInitArcsec(Driver()); });
}

double ZELT_STDCALL GetRawPositionDelta_arcsecCodeursDevice_DLL() {
  return HostCall(0.0, [] { return zelt::GetRawPositionDeltaArcsec(Driver()); });
}

}  // extern "C"
