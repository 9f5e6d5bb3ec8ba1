/*
 * Fills the host's identification record and version string, and answers the two mount-geometry
 * questions from the settings and the position. Each text is converted from UTF-8 to UTF-16 and
 * copied into a buffer owned by the driver state. The host therefore gets addresses that stay
 * valid after the call and are the same every time.
 */
#include "host/identification.h"

#include <mutex>
#include <string>

#include "common/utf16.h"
#include "host/driver_state.h"
#include "host/out_argument.h"
#include "host/version_field.h"

namespace zelt {
namespace {

// Copies no more than buffer.size() into the buffer. Returns the buffer's address rather than the
// temporary UTF-16 string's, which dies at the end of the statement.
char16_t* Store(HostTexts::Buffer& buffer, const std::string& utf8) {
  CopyToBuffer(Utf16FromUtf8(utf8), buffer.data(), buffer.size());
  return buffer.data();
}

}  // namespace

void ReturnDllInfos(DriverState& state, DLLInfos* out) {
  DLLInfos& infos = host::OutArgument(out);
  HostTexts& texts = *state.texts;
  // The record is filled locally and assigned at the end, so if any Store throws, the host's
  // struct is left untouched.
  DLLInfos record{};
  record.PluginName = Store(texts.pluginName, "Plugin telescope ZELT32");
  record.PluginCode = kPluginCode;
  record.Authors = Store(texts.authors, kAuthorsText);
  record.Description = Store(texts.description, "Contrôle le telescope avec ZELT32");
  record.Version = Store(texts.version, ReadVersionField(kFileVersionField, state.readVersion));
  record.ReleaseDate = Store(texts.releaseDate, "6 mars 2016");
  infos = record;
}

const char16_t* GetDllVersion(DriverState& state) {
  return Store(state.texts->versionText,
               "ZELT32 DLL version " + ReadVersionField(kFileVersionField, state.readVersion));
}

bool GermanMount(DriverState& state) {
  return state.settings.Monture_Allemande;
}

bool TelescopeOuest(DriverState& state) {
  return state.position.TubeWest();
}

}  // namespace zelt
