// libFuzzer target over the reader of the Linux settings store's file: any text ends in a
// document or in the reader's own error naming the file, never in a crash; a document read
// writes back to a text that reads as the same document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/error.h"
#include "fuzz_file.h"
#include "platform/regedit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zelt::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegeditDocument document;
  try {
    document = ParseRegedit(text, "zelt32.reg");
  } catch (const zelt::DriverError& e) {
    zelt::fuzz::Check(std::string_view(e.what()).find("zelt32.reg") != std::string_view::npos);
    return 0;
  }
  const std::string written = FormatRegedit(document);
  const RegeditDocument again = ParseRegedit(written, "zelt32.reg");
  zelt::fuzz::Check(FormatRegedit(again) == written);
  zelt::fuzz::Check(again.keys.size() == document.keys.size());
  return 0;
}
