// A scenario is one job the harness runs against the library, named by its subcommand. Without
// --check it reports what the driver answers; with --check it also verifies the answers and
// its exit code says whether they were right.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host_driver.h"

namespace zelt::harness {

struct ScenarioOptions {
  bool check = false;
  std::map<std::string, std::string> values;  // --name value pairs after the subcommand

  // The value of --name, or `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback) const;
};

// Collects the verdicts of one scenario.
class Checks {
 public:
  Checks(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
  // Records one verdict; prints it when checking.
  void Expect(bool ok, const std::string& what);
  // Records an equality verdict with both texts in the message.
  void ExpectEqual(const std::string& actual, const std::string& expected, const std::string& what);
  int failures() const { return failures_; }

 private:
  std::ostream& out_;
  bool enabled_;
  int failures_ = 0;
};

struct Scenario {
  const char* name;
  const char* summary;
  // Runs the job; returns the number of failed checks (0 when not checking).
  int (*run)(HostDriver& driver, const ScenarioOptions& options, std::ostream& out);
};

// Every scenario, in the order the usage text lists them.
const std::vector<Scenario>& Scenarios();

}  // namespace zelt::harness
