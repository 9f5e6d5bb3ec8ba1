// libFuzzer target over the PEC file reader: any file either gives 200 table bytes or is refused
// with the driver's error (a file that holds no table), never a crash; a table written to a file
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/error.h"
#include "config/pec_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zelt::fuzz::ScratchFile input("in.ini");
  static zelt::fuzz::ScratchFile output("out.ini");
  std::optional<zelt::config::PecMemory> table;
  try {
    table = zelt::config::ReadPecFile(zelt::config::IniFile(input.Put(data, size)));
  } catch (const zelt::DriverError&) {
    return 0;  // refused by name: the controller's table would stay untouched
  }
  std::remove(output.path().c_str());
  zelt::config::WritePecFile(output.path(), *table);
  zelt::fuzz::Check(zelt::config::ReadPecFile(zelt::config::IniFile(output.path())) == *table);
  return 0;
}
