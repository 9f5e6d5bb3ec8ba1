// Identification and configuration exports.
#include "host/identification.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"

using zelt::DLLInfos;
using zelt::host::Driver;
using zelt::host::HostCall;
using zelt::host::HostVoid;
using zelt::host::NotAvailable;

extern "C" {

void ZELT_STDCALL ReturnDLLinfos(DLLInfos* infos) {
  HostVoid([&] { zelt::ReturnDllInfos(Driver(), infos); });
}

const char16_t* ZELT_STDCALL GetDLLVer() {
  return HostCall<const char16_t*>(nullptr, [] { return zelt::GetDllVersion(Driver()); });
}

void ZELT_STDCALL Init_telescope_Panel_DLL(uint32_t, uint32_t, uint32_t) {
  HostVoid(NotAvailable);
}

}  // extern "C"
