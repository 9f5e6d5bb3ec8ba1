// Identification and configuration exports.
#include "host/identification.h"
#include "host/driver_state.h"
#include "host/exports/exports.h"
#include "host/exports/library_instance.h"
#include "host/not_available.h"
#include "host/version_field.h"
#include "setup/configuration_entry.h"

using zelt::DLLInfos;
using zelt::host::Driver;
using zelt::host::HostCall;
using zelt::host::HostVoid;

extern "C" {

void ZELT_STDCALL ReturnDLLinfos(DLLInfos* infos) {
  // ReturnDllInfos fills the host's structure; a failure reports the error and writes no result.
  HostVoid([&] { zelt::ReturnDllInfos(Driver(), infos); });
}

const char16_t* ZELT_STDCALL GetDLLVer() {
  // On failure the host gets nullptr instead of a version string.
  return HostCall<const char16_t*>(nullptr, [] { return zelt::GetDllVersion(Driver()); });
}

// The three arguments are the host's own; they are not read.
void ZELT_STDCALL Init_telescope_Panel_DLL(uint32_t, uint32_t, uint32_t) {
  HostVoid([] {
    zelt::DriverState& state = Driver();
    // The state's members and the file version read through ReadVersionField are collected into
    // one ConfigurationPlaces. They are passed in the field order of ConfigurationPlaces.
    zelt::connection::ConfigurationPlaces places{
        state.ui,
        state.link.exchange(),
        state.waiter,
        state.settingsStore,
        state.documentsFolder,
        zelt::ReadVersionField(zelt::kFileVersionField, state.readVersion),
        state.log,
        state.settings,
        state.link.settings(),
        state.position};
    // The configuration runs inside this call, on the host's thread.
    zelt::connection::EnterConfiguration(places);
  });
}

}  // extern "C"
