// libFuzzer target over the PEC file reader: any file gives 200 table bytes without a crash, and
// a table written to a file reads back the same.
#include <cstddef>
#include <cstdint>

#include "config/pec_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zelt::fuzz::ScratchFile input("in.ini");
  static zelt::fuzz::ScratchFile output("out.ini");
  const zelt::config::PecMemory table =
      zelt::config::ReadPecFile(zelt::config::IniFile(input.Put(data, size)));
  std::remove(output.path().c_str());
  zelt::config::WritePecFile(output.path(), table);
  zelt::fuzz::Check(zelt::config::ReadPecFile(zelt::config::IniFile(output.path())) == table);
  return 0;
}
