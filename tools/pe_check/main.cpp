// zelt32-pe-check: the shipping check of the Windows library.
//
//   zelt32-pe-check DLL --def EXPORTS.def --file-version A.B.C.D [--machine i386|x86-64]
//
// Verifies that the DLL exports exactly the undecorated names of the .def file and nothing
// else, imports only system DLLs (so the runtime is linked in), has the expected machine and
// carries the file version in both the fixed information and the FileVersion string.
// Exit code 0 when every check passes, 1 when one fails, 2 for a usage or reading error.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "pe_file.h"

namespace {

// Names exported by a .def file: the text before '=' (or the whole word) of each line of the
// EXPORTS section; ';' starts a comment.
std::set<std::string> DefNames(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw zelt::pe::PeError("cannot open " + path);
  std::set<std::string> names;
  bool exports = false;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find(';'));
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    const std::string word = line.substr(start, line.find_first_of(" \t\r=", start) - start);
    if (word == "EXPORTS") {
      exports = true;
    } else if (exports) {
      names.insert(word);
    }
  }
  return names;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// DLLs every Windows installation has; MinGW's own runtime DLLs are not among them.
bool IsSystemDll(const std::string& name) {
  static const std::set<std::string> system = {
      "kernel32.dll", "user32.dll",   "gdi32.dll",    "advapi32.dll", "shell32.dll",  "version.dll",
      "winmm.dll",    "comctl32.dll", "comdlg32.dll", "ole32.dll",    "oleaut32.dll", "msvcrt.dll",
      "ws2_32.dll",   "shlwapi.dll",  "uxtheme.dll",  "ntdll.dll",    "setupapi.dll", "imm32.dll"};
  const std::string lower = Lower(name);
  return system.count(lower) > 0 || lower.rfind("api-ms-win-", 0) == 0;
}

int failures = 0;

void Verdict(bool ok, const std::string& what) {
  if (!ok) ++failures;
  std::cout << (ok ? "  ok    " : "  FAIL  ") << what << '\n';
}

int Usage() {
  std::cerr << "usage: zelt32-pe-check DLL --def EXPORTS.def --file-version A.B.C.D "
               "[--machine i386|x86-64]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string dll = argv[1];
  std::string def, version, machine;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--def")
      def = argv[i + 1];
    else if (option == "--file-version")
      version = argv[i + 1];
    else if (option == "--machine")
      machine = argv[i + 1];
    else
      return Usage();
  }
  if (def.empty() || version.empty() || argc % 2 != 0) return Usage();

  try {
    const zelt::pe::PeFile file = zelt::pe::ReadPeFile(dll);
    const std::set<std::string> expected = DefNames(def);
    std::cout << "== " << dll << '\n';

    if (!machine.empty()) {
      const uint16_t wanted = machine == "i386" ? 0x14C : machine == "x86-64" ? 0x8664 : 0;
      Verdict(file.machine == wanted, "machine " + machine);
    }

    const std::set<std::string> exported(file.exportNames.begin(), file.exportNames.end());
    for (const std::string& name : exported)
      if (expected.count(name) == 0) Verdict(false, "unexpected export " + name);
    for (const std::string& name : expected)
      if (exported.count(name) == 0) Verdict(false, "missing export " + name);
    Verdict(exported == expected && file.exportNames.size() == expected.size(),
            "exports exactly the " + std::to_string(expected.size()) + " names of " + def);
    Verdict(file.exportedFunctions == file.exportNames.size(),
            "no export without a name (" + std::to_string(file.exportedFunctions) + " entries)");

    bool kernel = false;  // every Windows DLL has it: an empty list means a misread table
    for (const std::string& name : file.importedDlls)
      kernel = kernel || Lower(name) == "kernel32.dll";
    Verdict(kernel, "imports KERNEL32.dll");
    bool systemOnly = true;
    for (const std::string& name : file.importedDlls) {
      const bool ok = IsSystemDll(name);
      systemOnly = systemOnly && ok;
      if (!ok) Verdict(false, "imports non-system DLL " + name);
    }
    Verdict(systemOnly,
            "imports only system DLLs (" + std::to_string(file.importedDlls.size()) + ")");

    const auto found = file.versionStrings.find("FileVersion");
    const std::string text = found != file.versionStrings.end() ? found->second : "(none)";
    Verdict(text == version, "FileVersion string " + text);
    Verdict(file.fixedFileVersion == version, "FILEVERSION " + file.fixedFileVersion);
  } catch (const std::exception& e) {
    std::cerr << "zelt32-pe-check: " << e.what() << '\n';
    return 2;
  }
  std::cout << (failures == 0 ? "PASS" : "FAIL") << " shipping check\n";
  return failures == 0 ? 0 : 1;
}
