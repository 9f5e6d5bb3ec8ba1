/*
 * Encodes the controller's PEC memory image as the text of an ini file with one section, and
 * decodes such a file back. Word i pairs the bytes at offsets 2(i-1) and 2(i-1)+1, low byte first.
 * Writing replaces the file content in one call. Reading first checks that the file can be read
 * and has the section. Then, for each key that is present, it checks that the value is a number
 * and stores its low 16 bits.
 */
#include "config/pec_file.h"

#include "common/error.h"
#include "common/format.h"
#include "platform/whole_file.h"

namespace zelt::config {

std::string PecKey(int word) {
  return "BASE_" + std::to_string(word);
}

int PecWordAddress(int word) {
  // Word 1 is at 49 and word 100 at 49 + 198 = 247, whose high byte is at 248.
  return kPecFirstAddress + 2 * (word - 1);
}

std::string PecFileText(const PecMemory& memory) {
  std::string text = std::string("[") + kPecSection + "]\r\n";
  for (int i = 1; i <= kPecWords; ++i) {
    const size_t low = static_cast<size_t>(PecWordAddress(i) - kPecFirstAddress);
    // The word value is low + 256 × high: bytes 0x34 and 0x12 give 4660.
    text += PecKey(i) + "=" + std::to_string(memory[low] + 256 * memory[low + 1]) + "\r\n";
  }
  return text;
}

void WritePecFile(const std::string& path, const PecMemory& memory) {
  if (!platform::ReplaceFileContent(path, PecFileText(memory)))
    Raise("Impossible d'écrire dans le fichier '" + path + "'");
}

PecMemory ReadPecFile(const IniFile& file) {
  std::string content;
  if (platform::ReadWholeFile(file.path(), content) != platform::FileReadResult::Ok)
    Raise(Format("Impossible de lire le fichier '%s'", file.path()));
  const auto corrupt = [&file](const std::string& what) {
    Raise(Format("Fichier PEC corrompu : '%s', %s", file.path(), what));
  };
  if (!file.SectionExists(kPecSection)) corrupt("section [PEC] absente");
  PecMemory memory{};
  for (int i = 1; i <= kPecWords; ++i) {
    const std::string key = PecKey(i);
    // Default 0 makes a missing key a zero word. A present key is read again below with default 1,
    // and is refused when the two reads differ.
    const int32_t v = file.ReadInteger(kPecSection, key, 0);
    // A text that is no number reads as whichever default is asked.
    if (file.ValueExists(kPecSection, key) && file.ReadInteger(kPecSection, key, 1) != v)
      corrupt(Format("%s=%s", key, file.ReadString(kPecSection, key, "")));
    const size_t low = static_cast<size_t>(PecWordAddress(i) - kPecFirstAddress);
    // Only the low 16 bits are kept: 70000 stores 0x70, 0x11, which reads back as 4464.
    memory[low] = static_cast<uint8_t>(v & 0xFF);
    memory[low + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  return memory;
}

}  // namespace zelt::config
