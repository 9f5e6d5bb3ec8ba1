/*
 * Holds the table of scenarios that the harness runs by subcommand, together with the option
 * lookup and the verdict collector that scenario functions share. Each Scenario pairs a subcommand
 * name and usage summary with one of the Run functions declared above. A run builds a Checks on
 * its output stream and returns its failures() count.
 */
#include "scenario.h"

namespace zelt::harness {

int RunIdentify(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);
int RunStatus(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);
int RunErrors(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);
int RunConnect(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);
int RunFaults(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);
int RunNight(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);

std::string ScenarioOptions::Value(const std::string& name, const std::string& fallback) const {
  const auto found = values.find(name);
  return found != values.end() ? found->second : fallback;
}

void Checks::Expect(bool ok, const std::string& what) {
  // A failure is counted whether or not printing is on, so failures() holds the count in both
  // cases.
  if (!ok) ++failures_;
  if (enabled_) out_ << (ok ? "  ok    " : "  FAIL  ") << what << '\n';
}

void Checks::ExpectEqual(const std::string& actual, const std::string& expected,
                         const std::string& what) {
  // The message always shows the actual text; the expected text is added only on a mismatch, for
  // example `errors reported: "x", expected ""`.
  Expect(actual == expected, what + ": \"" + actual + "\"" +
                                 (actual == expected ? "" : ", expected \"" + expected + "\""));
}

const std::vector<Scenario>& Scenarios() {
  // Built once on first use and returned by reference, so callers may keep the reference.
  static const std::vector<Scenario> scenarios = {
      {"identify", "ReturnDLLinfos twice and GetDLLVer", RunIdentify},
      {"status", "the mount questions a host asks without a connection", RunStatus},
      {"errors", "failing exports report their message and return their failure value", RunErrors},
      {"connect",
       "connect (--port N, else the automatic search), poll once a second for --seconds N, close",
       RunConnect},
      {"faults",
       "one cell of the fault matrix: --phase P with --fault F armed in the simulator's "
       "--control FILE",
       RunFaults},
      {"night",
       "a whole night through the exports, from --steps FILE or the default night "
       "(docs/night.md)",
       RunNight},
  };
  return scenarios;
}

}  // namespace zelt::harness
