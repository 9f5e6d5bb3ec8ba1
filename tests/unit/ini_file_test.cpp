/*
 * Tests IniFile against real files in a temporary folder: each test writes raw bytes, opens an
 * IniFile on that path, and checks either the values read or the exact bytes left on disk.
 * Sections and keys match without regard to case, the first match wins, and any read that finds
 * nothing usable returns the caller's default. Writes replace one value in place, add a new key at
 * the end of its section and a new section at the end of the file, and keep the file's line ends
 * and byte-order mark. Several tests rewrite the file under an IniFile that is already open, so
 * every call must see the file's current bytes. A write that is refused throws DriverError and
 * leaves the file as it was.
 */
#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "support/temp_folder.h"

namespace zelt::config {
namespace {

// Gives each test one temporary folder and one fixed file path inside it.
class IniFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder.path() + "/zelt32.ini"; }
  // Binary mode keeps CR LF ends and a byte-order mark exactly as given, and opening an ofstream
  // truncates, so each Put replaces the whole file.
  void Put(std::string_view text) const { std::ofstream(Path(), std::ios::binary) << text; }
  std::string Text() const {
    std::ifstream in(Path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  test::TempFolder folder;
};

// A hand-kept file: comments, blanks, odd spacing, CR LF ends, no line end at the very end.
constexpr std::string_view kFile =
    "; settings\r\n"
    "orphan=before any section\r\n"
    "[Configuration]\r\n"
    "Port = 3\r\n"
    "LastAlpha=1.5\r\n"
    "\r\n"
    "[ Parameters ]\r\n"
    "; rates\r\n"
    "V_Guidage_AD=  \"12.5\"  \r\n"
    "Resol_AD=4608000\r\n"
    "resol_ad=1\r\n"
    "Flag=0x1F\r\n"
    "\r\n"
    "\r\n"
    "[configuration]\r\n"
    "Port=99\r\n"
    "[King]\r\n"
    "Activated=2";

// Both [Configuration] and [configuration] hold Port, and Parameters holds Resol_AD and resol_ad,
// so the 3 and the 4608000 show that the earlier line wins. "orphan" sits before any section
// header, so no section can find it.
TEST_F(IniFileTest, ReadsWithoutCaseFirstMatchAndDefaults) {
  Put(kFile);
  IniFile ini(Path());
  EXPECT_EQ(ini.ReadInteger("configuration", "PORT", 0), 3);  // first section, spaces trimmed
  EXPECT_EQ(ini.ReadString("PARAMETERS", "v_guidage_ad", ""), "12.5");  // quotes dropped
  EXPECT_EQ(ini.ReadInteger("Parameters", "Resol_AD", 0), 4608000);     // first key wins
  EXPECT_EQ(ini.ReadInteger("Parameters", "Flag", 0), 31);
  EXPECT_TRUE(ini.ReadBool("King", "Activated", false));  // any non-zero integer
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Configuration", "LastAlpha", 0), 1.5);
  EXPECT_EQ(ini.ReadString("Configuration", "orphan", "dflt"), "dflt");  // not in a section
  EXPECT_EQ(ini.ReadString("Configuration", "; settings", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Missing", "Port", "dflt"), "dflt");
  EXPECT_TRUE(ini.SectionExists("KING"));
  EXPECT_TRUE(ini.ValueExists("king", "activated"));
  EXPECT_FALSE(ini.ValueExists("King", "Other"));
}

// Opening a path whose folder does not exist raises nothing; every read then returns its default.
TEST_F(IniFileTest, MissingFileGivesEveryDefault) {
  IniFile ini(folder.path() + "/absent/zelt32.ini");
  EXPECT_EQ(ini.ReadString("Configuration", "Port", "1"), "1");
  EXPECT_EQ(ini.ReadInteger("Configuration", "Port", 1), 1);
  EXPECT_EQ(ini.ReadFloat("Parameters", "Backlash", 20.0), 20.0);
  EXPECT_TRUE(ini.ReadBool("King", "Activated", true));
  EXPECT_FALSE(ini.SectionExists("Configuration"));
}

// The integer read takes only whole decimal or hex values that fit in 32 bits. So "half", "big"
// and "exp" give the integer default but still parse as numbers, while "nan" and "inf" give the
// default for both reads.
TEST_F(IniFileTest, NumbersThatDoNotParseGiveTheDefault) {
  Put("[N]\nempty=\nword=abc\nhalf=1.5\ncomma=1,5\nbig=4294967296\nnan=nan\ninf=inf\n"
      "neg=-7\nhex=0xFFFFFFFF\nbadhex=0x1G\nexp=1e3\n");
  IniFile ini(Path());
  const struct {
    const char* key;
    int32_t integer;
    double number;
  } cases[] = {
      {"empty", -1, -1.0},       {"word", -1, -1.0},   {"half", -1, 1.5},   {"comma", -1, -1.0},
      {"big", -1, 4294967296.0}, {"nan", -1, -1.0},    {"inf", -1, -1.0},   {"neg", -7, -7.0},
      {"hex", -1, -1.0},         {"badhex", -1, -1.0}, {"exp", -1, 1000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.integer);
    EXPECT_EQ(ini.ReadFloat("N", c.key, -1.0), c.number);
  }
  // The defaults 0 and 5 show that this -1 comes from the parse, whereas the loop's default of -1
  // could not tell the two apart.
  EXPECT_EQ(ini.ReadInteger("N", "hex", 0), -1);  // 0xFFFFFFFF is the bit pattern of -1
  EXPECT_EQ(ini.ReadInteger("N", "hex", 5), -1);
}

// Only the value text after '=' is replaced. The key keeps its case from the file and the spaces
// after '=' stay, but the quoted value and its trailing spaces go.
TEST_F(IniFileTest, ReplacingAValueKeepsEveryOtherByte) {
  Put(kFile);
  IniFile ini(Path());
  ini.WriteString("CONFIGURATION", "port", "4");
  ini.WriteString("Parameters", "RESOL_AD", "9216000");
  ini.WriteString("Parameters", "V_Guidage_AD", "");
  std::string expected(kFile);
  expected.replace(expected.find("Port = 3"), 8, "Port = 4");
  expected.replace(expected.find("Resol_AD=4608000"), 16, "Resol_AD=9216000");
  // The 23 counts "V_Guidage_AD=" (13), two spaces, the six characters of the quoted value and two
  // more spaces, stopping before the CR.
  expected.replace(expected.find("V_Guidage_AD=  \"12.5\"  "), 23, "V_Guidage_AD=  ");
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(ini.ReadInteger("Configuration", "Port", 0), 4);
}

// The new key goes right after the section's last key line, ahead of its blank lines. The file's
// unterminated last line gets a CR LF before "Other=1", and the new section is preceded by a blank
// line.
TEST_F(IniFileTest, NewKeyEndsItsSectionAndNewSectionEndsTheFile) {
  Put(kFile);
  IniFile ini(Path());
  ini.WriteInteger("parameters", "Accel_AD", 2);  // before the section's blank lines
  ini.WriteBool("King", "Other", true);           // the last line gets its line end first
  ini.WriteString("PEC", "Amplitude0", "1.25");
  std::string expected(kFile);
  // 11 is the length of "Flag=0x1F\r\n", so the insertion lands just after that line's end.
  expected.insert(expected.find("Flag=0x1F\r\n") + 11, "Accel_AD=2\r\n");
  expected += "\r\nOther=1\r\n\r\n[PEC]\r\nAmplitude0=1.25\r\n";
  EXPECT_EQ(Text(), expected);
}

// A batch must leave the same bytes as the same writes made one by one, even when it writes a key
// twice into a section the batch itself created.
TEST_F(IniFileTest, SeveralKeysInOneRewriteAsOneByOneAndNoneWhenOneIsRefused) {
  Put(kFile);
  IniFile ini(Path());
  ini.WriteStrings({{"parameters", "Accel_AD", "2"},
                    {"King", "Other", "1"},
                    {"PEC", "Amplitude0", "1.25"},
                    {"Configuration", "Port", "4"},
                    {"PEC", "Amplitude0", "1.5"}});
  const std::string together = Text();
  Put(kFile);
  ini.WriteInteger("parameters", "Accel_AD", 2);
  ini.WriteBool("King", "Other", true);
  ini.WriteString("PEC", "Amplitude0", "1.25");
  ini.WriteString("Configuration", "Port", "4");
  ini.WriteString("PEC", "Amplitude0", "1.5");
  EXPECT_EQ(together, Text());

  Put(kFile);
  // The first entry is valid but the second is not, so nothing from the batch may reach the file.
  EXPECT_THROW(ini.WriteStrings({{"A", "x", "1"}, {"A", "k=v", "1"}}), DriverError);
  EXPECT_EQ(Text(), kFile);
}

// A file that does not exist is created with CR LF ends. An existing LF file keeps LF for its new
// lines, and a byte-order mark is skipped when reading and kept when writing.
TEST_F(IniFileTest, WritingCreatesTheFileWhenTheFolderExistsAndKeepsAnExistingForm) {
  IniFile ini(Path());
  ini.WriteString("Configuration", "LastDelta", "-0.5");
  ini.WriteString("Configuration", "LastAlpha", "1");
  EXPECT_EQ(Text(), "[Configuration]\r\nLastDelta=-0.5\r\nLastAlpha=1\r\n");

  Put("[A]\nx=1\n");  // a file with LF ends keeps them
  ini.WriteString("B", "y", "2");
  EXPECT_EQ(Text(), "[A]\nx=1\n\n[B]\ny=2\n");

  Put("\xEF\xBB\xBF[A]\nx=1\n");  // so does one with a byte-order mark
  EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
  ini.WriteString("A", "x", "3");
  EXPECT_EQ(Text(), "\xEF\xBB\xBF[A]\nx=3\n");
}

// Each case holds a character or an empty name that would break the line format: a line end in a
// value, '=' or a leading ';' in a key, ']' in a section, a CR, or an empty section or key. Every
// one of them gives the same message naming the file.
TEST_F(IniFileTest, WhatCannotBeWrittenRaisesAndChangesNothing) {
  Put("[A]\nx=1\n");
  IniFile ini(Path());
  const std::string message = "Impossible d'écrire dans le fichier '" + Path() + "'";
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {{"A", "x", "two\nlines"}, {"A", "k=v", "1"}, {"A]", "x", "1"}, {"A", "", "1"},
                 {"A", ";x", "1"},         {"", "x", "1"},    {"A", "x\r", "1"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.key);
    try {
      ini.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << "no error";
    } catch (const DriverError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_EQ(Text(), "[A]\nx=1\n");

  // A write into a folder that does not exist fails without creating that folder.
  IniFile nowhere(folder.path() + "/absent/zelt32.ini");
  EXPECT_THROW(nowhere.WriteString("A", "x", "1"), DriverError);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/absent"));
}

}  // namespace
}  // namespace zelt::config
