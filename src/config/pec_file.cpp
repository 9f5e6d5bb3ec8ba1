#include "config/pec_file.h"

namespace zelt::config {

std::string PecKey(int word) {
  return "BASE_" + std::to_string(word);
}

int PecWordAddress(int word) {
  return kPecFirstAddress + 2 * (word - 1);
}

void WritePecFile(IniFile& file, const PecMemory& memory) {
  for (int i = 1; i <= kPecWords; ++i) {
    const size_t low = static_cast<size_t>(PecWordAddress(i) - kPecFirstAddress);
    file.WriteInteger(kPecSection, PecKey(i), memory[low] + 256 * memory[low + 1]);
  }
}

PecMemory ReadPecFile(const IniFile& file) {
  PecMemory memory{};
  for (int i = 1; i <= kPecWords; ++i) {
    const int32_t v = file.ReadInteger(kPecSection, PecKey(i), 0);
    const size_t low = static_cast<size_t>(PecWordAddress(i) - kPecFirstAddress);
    memory[low] = static_cast<uint8_t>(v & 0xFF);
    memory[low + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  return memory;
}

}  // namespace zelt::config
