// status: the questions a host may ask before any connection. With --check they must give
// the load-time answers: fork mount, tube east, position zero, not parked.
#include <string>

#include "common/format.h"
#include "scenario.h"

namespace zelt::harness {

int RunStatus(HostDriver& driver, const ScenarioOptions& options, std::ostream& out) {
  Checks checks(out, options.check);
  std::string errors;
  // Wraps each export call with BeginCall before it and appends the driver's reported error after
  // it, so the check can demand that the whole sequence reported nothing.
  const auto call = [&](auto* function, auto... arguments) {
    driver.BeginCall();
    const auto result = function(arguments...);
    errors += driver.ReportedError();
    return result;
  };

  const Bool8 german = call(HOST_EXPORT(driver, GermanMount_DLL));
  const Bool8 west = call(HOST_EXPORT(driver, TelescopeOuest_DLL));
  // The start values (-1, and 2 for the flags) differ from the expected load-time answers, so a
  // call that never writes its output fails the checks below.
  double alpha = -1.0, delta = -1.0;
  int32_t rawAlpha = -1, rawDelta = -1;
  Bool8 parked = 2, parking = 2;
  const Bool8 alphaOk = call(HOST_EXPORT(driver, GetAlphaCodeursDevice_DLL), &alpha);
  const Bool8 deltaOk = call(HOST_EXPORT(driver, GetDeltaCodeursDevice_DLL), &delta);
  const Bool8 rawOk =
      call(HOST_EXPORT(driver, GetRAWAlphaDeltaCodeursDevice_DLL), &rawAlpha, &rawDelta);
  const Bool8 parkedOk = call(HOST_EXPORT(driver, IsParkedDevice_DLL), &parked);
  const Bool8 parkingOk = call(HOST_EXPORT(driver, IsParkingDevice_DLL), &parking);

  // Printed in both modes; int{} prints the Bool8 answers as int.
  out << "GermanMount  : " << int{german} << '\n'
      << "TelescopeOuest: " << int{west} << '\n'
      << "Alpha, Delta : " << Format("%1.6f %1.6f", alpha, delta) << '\n'
      << "Raw counters : " << rawAlpha << ' ' << rawDelta << '\n'
      << "Parked       : " << int{parked} << ", parking " << int{parking} << '\n';
  // Without --check the scenario only reports and counts as passed.
  if (!options.check) return 0;

  checks.ExpectEqual(errors, "", "errors reported");
  checks.Expect(german == 0, "GermanMount_DLL false at load");
  checks.Expect(west == 0, "TelescopeOuest_DLL false at load");
  // Each question must itself return 1 before its outputs are compared.
  checks.Expect(alphaOk == 1 && deltaOk == 1 && rawOk == 1 && parkedOk == 1 && parkingOk == 1,
                "the position and park questions return 1");
  checks.Expect(alpha == 0.0 && delta == 0.0, "position zero at load");
  checks.Expect(rawAlpha == 0 && rawDelta == 0, "raw counters zero at load");
  checks.Expect(parked == 0 && parking == 0, "not parked, not parking at load");
  return checks.failures();
}

}  // namespace zelt::harness
