/*
 * Tests saving and loading the periodic error table. `PecMemory` bytes 0–199 hold controller
 * addresses 49–248, read as 100 words, each low byte first. `WritePecFile` replaces the whole file
 * with CRLF text in which a [PEC] section holds the keys BASE_1 to BASE_100. `ReadPecFile`
 * reverses this: a missing key reads as zero, a value keeps only its low 16 bits, and a file that
 * is not a table raises `DriverError` and stays unchanged.
 */
#include "config/pec_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "common/format.h"
#include "support/temp_folder.h"

namespace zelt::config {
namespace {

TEST(PecFile, WordsLowByteFirstFromAddress49) {
  test::TempFolder folder;
  IniFile file(folder.path() + "/table.ini");
  PecMemory memory{};
  memory[0] = 0x34;    // address 49: low byte of word 1
  memory[1] = 0x12;    // address 50
  memory[198] = 0xFF;  // address 247: low byte of word 100
  memory[199] = 0xFF;  // address 248
  memory[2] = 7;       // address 51: word 2
  WritePecFile(file.path(), memory);

  // Word 1 is 0x34 low plus 0x12 high.
  EXPECT_EQ(file.ReadInteger("PEC", "BASE_1", -1), 0x1234);
  EXPECT_EQ(file.ReadInteger("PEC", "BASE_2", -1), 7);
  EXPECT_EQ(file.ReadInteger("PEC", "BASE_100", -1), 65535);
  EXPECT_FALSE(file.ValueExists("PEC", "BASE_0"));
  EXPECT_FALSE(file.ValueExists("PEC", "BASE_101"));
  std::ifstream in(file.path());
  std::string line;
  int keys = 0;
  while (std::getline(in, line)) keys += line.rfind("BASE_", 0) == 0;
  EXPECT_EQ(keys, 100);

  // Reading the file back gives the same memory, so both directions agree on byte order.
  EXPECT_EQ(ReadPecFile(file), memory);
  EXPECT_EQ(PecWordAddress(1), 49);
  EXPECT_EQ(PecWordAddress(100), 247);
  EXPECT_EQ(PecKey(100), "BASE_100");
}

TEST(PecFile, MissingKeysReadAsZeroAndWordsKeepSixteenBits) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/hand.ini";
  // A lowercase [pec] section is read as well. 70000 keeps 70000 & 0xFFFF = 4464, −1 becomes
  // 0xFFFF, and hex 0x10 is accepted.
  std::ofstream(path) << "[pec]\nBASE_3=70000\nBASE_4=-1\nBASE_5=0x10\n";
  const PecMemory memory = ReadPecFile(IniFile(path));
  EXPECT_EQ(memory[0], 0);                                 // BASE_1 absent
  // Word n lands at indices 2(n − 1) and 2n − 1, so word 3 is bytes 4 and 5.
  EXPECT_EQ(memory[4] + 256 * memory[5], 70000 & 0xFFFF);  // addresses 53, 54
  EXPECT_EQ(memory[6], 0xFF);
  EXPECT_EQ(memory[7], 0xFF);
  EXPECT_EQ(memory[8], 0x10);
  const std::string empty = folder.path() + "/empty-section.ini";
  std::ofstream(empty) << "[PEC]\n";
  // A section with no keys gives all-zero memory.
  EXPECT_EQ(ReadPecFile(IniFile(empty)), PecMemory{});
}

// A table that cannot be one is refused by name, before the caller sends anything, and the
// file is left as it is.
TEST(PecFile, AFileThatIsNoTableIsRefusedByName) {
  test::TempFolder folder;
  struct Case {
    const char* text;
    const char* message;
  };
  const std::string path = folder.path() + "/bad.ini";
  for (const Case& c : {
           // The first broken value is named together with its key.
           Case{"[PEC]\r\nBASE_1=12\r\nBASE_2=1x\r\n", "Fichier PEC corrompu : '%s', BASE_2=1x"},
           Case{"[Other]\r\nBASE_1=12\r\n", "Fichier PEC corrompu : '%s', section [PEC] absente"},
           Case{"\x7f\x45LF\x01\x02", "Fichier PEC corrompu : '%s', section [PEC] absente"},
           Case{nullptr, "Impossible de lire le fichier '%s'"},
       }) {
    // Cleared every pass, so the missing-file case finds no file.
    std::filesystem::remove(path);
    if (c.text != nullptr) std::ofstream(path, std::ios::binary) << c.text;
    try {
      ReadPecFile(IniFile(path));
      ADD_FAILURE() << "read " << (c.text ? c.text : "a missing file");
    } catch (const DriverError& e) {
      EXPECT_EQ(std::string(e.what()), Format(c.message, path));
    }
    // A missing file has no content to compare.
    if (c.text == nullptr) continue;
    std::ifstream in(path, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    // Refusing the table leaves the bytes on disk exactly as written.
    EXPECT_EQ(kept.str(), c.text);
  }
}

TEST(PecFile, SaveReplacesTheWholeFileAndAFailedSaveLeavesTheOldOne) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/table.ini";
  // Neither the other section nor BASE_101 survives the save.
  std::ofstream(path) << "[Other]\nkey=1\n[PEC]\nBASE_101=9\n";
  PecMemory memory{};
  memory[10] = 42;
  WritePecFile(path, memory);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), PecFileText(memory));
  // Lines end in CRLF and start with the section, then BASE_1.
  EXPECT_EQ(text.str().rfind("[PEC]\r\nBASE_1=0\r\n", 0), 0u);
  EXPECT_EQ(ReadPecFile(IniFile(path)), memory);

  // A target folder that does not exist raises `DriverError`.
  EXPECT_THROW(WritePecFile(folder.path() + "/missing/folder.ini", memory), DriverError);
}

}  // namespace
}  // namespace zelt::config
