// Pointing and mount-geometry exports: slews, the side prediction, the mount questions.
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/identification.h"
#include "host/not_available.h"

using zelt::host::Driver;
using zelt::host::HostBool;
using zelt::host::HostCall;
using zelt::host::NotAvailable;
using zelt::host::NothingToDo;

extern "C" {

Bool8 ZELT_STDCALL InitTelescopeSeekerDevice_DLL(double*, double*, double*, double*, double*) {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL Execute_TelescopeSeekerDevice_DLL(uint32_t, uint32_t) {
  return HostBool(NothingToDo);
}

Bool8 ZELT_STDCALL StopSlewing_TelescopeSeekerDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL END_TelescopeSeekerDevice_DLL() {
  return HostBool(NotAvailable);
}

Bool8 ZELT_STDCALL CloseTelescopeSeekerDevice_DLL() {
  return HostBool(NothingToDo);
}

int32_t ZELT_STDCALL GetMount_After_Pointing(double, double, double) {
  return HostCall(int32_t{0}, NotAvailable);
}

Bool8 ZELT_STDCALL GermanMount_DLL() {
  return HostBool([] { return zelt::GermanMount(Driver()); });
}

Bool8 ZELT_STDCALL TelescopeOuest_DLL() {
  return HostBool([] { return zelt::TelescopeOuest(Driver()); });
}

}  // extern "C"
