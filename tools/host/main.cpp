// zelt32-host: loads the driver library as a host does and runs one scenario against it.
//
//   zelt32-host [--library PATH] SCENARIO [--check] [--NAME VALUE]...
//
// Exit code: 0 when the scenario ran (and, with --check, every check passed and the library
// was freed), 1 when a check failed, 2 for a usage or loading error.
#include <filesystem>
#include <iostream>
#include <string>

#include "scenario.h"

namespace zelt::harness {
namespace {

#if defined(_WIN32)
constexpr const char* kLibraryName = "Zelt32_Telescope.dll";
#else
constexpr const char* kLibraryName = "libzelt32_telescope.so";
#endif

// Beside the harness, where the build puts both.
std::string DefaultLibrary(const char* argv0) {
#if defined(_WIN32)
  (void)argv0;
  return kLibraryName;  // the system looks in the program's folder first
#else
  const std::filesystem::path self(argv0);
  if (!self.has_parent_path()) return kLibraryName;
  return (self.parent_path() / kLibraryName).string();
#endif
}

int Usage(std::ostream& out) {
  out << "usage: zelt32-host [--library PATH] SCENARIO [--check] [--NAME VALUE]...\n"
         "scenarios:\n";
  for (const Scenario& s : Scenarios()) out << "  " << s.name << "  " << s.summary << '\n';
  return 2;
}

int Run(int argc, char** argv) {
  std::string library = DefaultLibrary(argv[0]);
  const Scenario* scenario = nullptr;
  ScenarioOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      options.check = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      return 0;
    } else if (arg.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return Usage(std::cerr);
      if (arg == "--library")
        library = argv[++i];
      else
        options.values[arg.substr(2)] = argv[++i];
    } else if (scenario == nullptr) {
      for (const Scenario& s : Scenarios())
        if (arg == s.name) scenario = &s;
      if (scenario == nullptr) {
        std::cerr << "unknown scenario: " << arg << '\n';
        return Usage(std::cerr);
      }
    } else {
      return Usage(std::cerr);
    }
  }
  if (scenario == nullptr) return Usage(std::cerr);

  HostDriver driver(library);
  std::cout << "== " << scenario->name << " (" << library << ")\n";
  const int failures = scenario->run(driver, options, std::cout);
  const bool freed = driver.Unload();
  if (options.check) {
    std::cout << (freed ? "  ok    " : "  FAIL  ") << "library freed\n";
    const int total = failures + (freed ? 0 : 1);
    std::cout << (total == 0 ? "PASS " : "FAIL ") << scenario->name << '\n';
    return total == 0 ? 0 : 1;
  }
  return 0;
}

}  // namespace
}  // namespace zelt::harness

int main(int argc, char** argv) {
  try {
    return zelt::harness::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "zelt32-host: " << e.what() << '\n';
    return 2;
  }
}
