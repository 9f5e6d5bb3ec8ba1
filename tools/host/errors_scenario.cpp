// errors: an export that fails must come back to the host with its failure value and report
// its message (a structured exception the harness continues on Windows, Zelt32_LastError on
// Linux); the next export that succeeds reports nothing.
#include <string>

#include "scenario.h"

namespace zelt::harness {

int RunErrors(HostDriver& driver, const ScenarioOptions& options, std::ostream& out) {
  Checks checks(out, options.check);

  // Before any connection, a calibration cannot succeed.
  driver.BeginCall();
  const Bool8 calibrated = HOST_EXPORT(driver, CalibrateCodeursDevice_DLL)(0.0, 0.0);
  const std::string calibrateError = driver.ReportedError();
  out << "CalibrateCodeursDevice_DLL -> " << int{calibrated} << ", error: " << calibrateError
      << '\n';

  // A host that passes no place for the answer.
  driver.BeginCall();
  const Bool8 alphaOk = HOST_EXPORT(driver, GetAlphaCodeursDevice_DLL)(nullptr);
  const std::string nullError = driver.ReportedError();
  out << "GetAlphaCodeursDevice_DLL(null) -> " << int{alphaOk} << ", error: " << nullError << '\n';

  driver.BeginCall();
  HOST_EXPORT(driver, GermanMount_DLL)();
  const std::string afterError = driver.ReportedError();
  out << "GermanMount_DLL afterwards, error: " << afterError << '\n';
  if (!options.check) return 0;

  checks.Expect(calibrated == 0, "CalibrateCodeursDevice_DLL returns 0");
  const std::string expected = options.Value("calibrate-message", "");
  if (expected.empty())
    checks.Expect(!calibrateError.empty(), "CalibrateCodeursDevice_DLL reports a message");
  else
    checks.ExpectEqual(calibrateError, expected, "CalibrateCodeursDevice_DLL message");
  checks.Expect(alphaOk == 0, "GetAlphaCodeursDevice_DLL(null) returns 0");
  checks.ExpectEqual(nullError, "Paramètre de sortie invalide (pointeur nul) !",
                     "GetAlphaCodeursDevice_DLL(null) message");
  checks.ExpectEqual(afterError, "", "no error after a successful export");
  return checks.failures();
}

}  // namespace zelt::harness
