// The identification and mount-geometry answers of the exports: ReturnDLLinfos, GetDLLVer,
// GermanMount_DLL, TelescopeOuest_DLL. Host thread; none needs a connection.
#pragma once

#include "host/dll_infos.h"

namespace zelt {

class DriverState;

// Copies the five identification texts into the state's buffers (the version through
// ReadVersionField(3)) and fills `out` with their addresses and PluginCode 201. The addresses
// are the same at every call.
void ReturnDllInfos(DriverState& state, DLLInfos* out);

// "ZELT32 DLL version " + FileVersion (or "Version inconnue !"), written into the state's
// VersionText buffer, whose address is returned.
const char16_t* GetDllVersion(DriverState& state);

// Monture_Allemande as the last start-up or configuration dialog loaded it.
bool GermanMount(DriverState& state);

// TelescopeZenithOuest, read under SideLock.
bool TelescopeOuest(DriverState& state);

// The authors text of the identification record.
inline constexpr const char* kAuthorsText = "Équipe ZELT32";

}  // namespace zelt
