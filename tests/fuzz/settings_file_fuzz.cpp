// libFuzzer target over the settings-file (ini) reader and its in-place writer: any file reads
// without a crash; a value written reads back as written, and every other section's values stay
// as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/error.h"
#include "config/ini_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zelt::fuzz::Check;
  static zelt::fuzz::ScratchFile scratch("settings.ini");
  zelt::config::IniFile file(scratch.Put(data, size));
  const char* sections[] = {"Configuration", "Parameters", "PEC"};
  const char* keys[] = {"Port", "LastAlpha", "Resol_AD", "V_Guidage_AD", "Amplitude0"};
  std::string before[3][5];
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 5; ++k) {
      before[s][k] = file.ReadString(sections[s], keys[k], "?");
      file.ReadInteger(sections[s], keys[k], 0);
      file.ReadFloat(sections[s], keys[k], 0);
    }
  }
  try {
    file.WriteString("Configuration", "Port", "7");
  } catch (const zelt::DriverError&) {
    return 0;  // a file whose lines cannot hold the value: refused, nothing written
  }
  Check(file.ReadString("Configuration", "Port", "?") == "7");
  for (int s = 1; s < 3; ++s)
    for (int k = 0; k < 5; ++k) Check(file.ReadString(sections[s], keys[k], "?") == before[s][k]);
  return 0;
}
