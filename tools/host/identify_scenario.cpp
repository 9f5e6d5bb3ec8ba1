// identify: what the host shows of the plug-in. ReturnDLLinfos is asked twice: the texts must
// stay where the first call put them.
#include <string>

#include "common/utf16.h"
#include "scenario.h"

namespace zelt::harness {
namespace {

// Turns a driver text into UTF-8 for printing and comparing; a null pointer becomes the marker
// "(null)", so a missing text shows up in the output and fails the equality checks below.
std::string Text(const char16_t* text) {
  return text != nullptr ? Utf8FromUtf16(text) : std::string("(null)");
}

}  // namespace

int RunIdentify(HostDriver& driver, const ScenarioOptions& options, std::ostream& out) {
  Checks checks(out, options.check);
  auto* returnInfos = HOST_EXPORT(driver, ReturnDLLinfos);
  auto* getVersion = HOST_EXPORT(driver, GetDLLVer);

  // Value-initialized, so a field the driver leaves unset reads as a null pointer rather than
  // garbage.
  DLLInfos first{};
  DLLInfos second{};
  // Each export call gets its own BeginCall, so the error read right after it belongs to that call
  // alone.
  driver.BeginCall();
  returnInfos(&first);
  const std::string firstError = driver.ReportedError();
  driver.BeginCall();
  returnInfos(&second);
  const std::string secondError = driver.ReportedError();
  driver.BeginCall();
  const char16_t* versionText = getVersion();
  const std::string versionError = driver.ReportedError();

  out << "PluginName  : " << Text(first.PluginName) << '\n'
      << "PluginCode  : " << static_cast<int>(first.PluginCode) << '\n'
      << "Authors     : " << Text(first.Authors) << '\n'
      << "Description : " << Text(first.Description) << '\n'
      << "Version     : " << Text(first.Version) << '\n'
      << "ReleaseDate : " << Text(first.ReleaseDate) << '\n'
      << "GetDLLVer   : " << Text(versionText) << '\n';
  // Without --check the scenario only prints, and it counts as passed.
  if (!options.check) return 0;

  // The expected version comes from --version, or else from ZELT32_FILE_VERSION.
  const std::string version = options.Value("version", ZELT32_FILE_VERSION);
  // The three errors are joined, so any nonempty one fails this single check.
  checks.ExpectEqual(firstError + secondError + versionError, "", "errors reported");
  checks.ExpectEqual(Text(first.PluginName), "Plugin telescope ZELT32", "PluginName");
  checks.Expect(first.PluginCode == 201, "PluginCode 201");
  checks.Expect(!Text(first.Authors).empty(), "Authors present");
  checks.ExpectEqual(Text(first.Description), "Contrôle le telescope avec ZELT32", "Description");
  checks.ExpectEqual(Text(first.Version), version, "Version");
  checks.ExpectEqual(Text(first.ReleaseDate), "6 mars 2016", "ReleaseDate");
  checks.ExpectEqual(Text(versionText), "ZELT32 DLL version " + version, "GetDLLVer");
  // This compares pointers, not texts: the second call must hand back the same buffers the first
  // call filled.
  checks.Expect(first.PluginName == second.PluginName && first.Authors == second.Authors &&
                    first.Description == second.Description && first.Version == second.Version &&
                    first.ReleaseDate == second.ReleaseDate,
                "second ReturnDLLinfos gives the same buffers");
  // The texts behind those buffers must still read as the first call's after the second call.
  checks.ExpectEqual(Text(second.Version), Text(first.Version), "second ReturnDLLinfos texts");
  // Returns the count of failed checks, to which main adds the library-freed check.
  return checks.failures();
}

}  // namespace zelt::harness
