// The identification record the host reads through ReturnDLLinfos. Its texts point into the
// library's own buffers (DriverState::texts): valid until unload, rewritten by each call.
// Layout is the host's: 24 bytes on 32-bit Windows; the natural layout of the same fields on
// 64-bit builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelt {

struct DLLInfos {
  char16_t* PluginName;  // "Plugin telescope ZELT32"
  uint8_t PluginCode;    // always 201
  char16_t* Authors;
  char16_t* Description;  // "Contrôle le telescope avec ZELT32"
  char16_t* Version;      // the FileVersion string of the version resource
  char16_t* ReleaseDate;  // "6 mars 2016"
};

static_assert(offsetof(DLLInfos, PluginName) == 0);
static_assert(offsetof(DLLInfos, PluginCode) == sizeof(void*));
static_assert(offsetof(DLLInfos, Authors) == 2 * sizeof(void*));
static_assert(offsetof(DLLInfos, Description) == 3 * sizeof(void*));
static_assert(offsetof(DLLInfos, Version) == 4 * sizeof(void*));
static_assert(offsetof(DLLInfos, ReleaseDate) == 5 * sizeof(void*));
static_assert(sizeof(DLLInfos) == 6 * sizeof(void*));
static_assert(sizeof(void*) != 4 || sizeof(DLLInfos) == 24);

inline constexpr uint8_t kPluginCode = 201;

}  // namespace zelt
