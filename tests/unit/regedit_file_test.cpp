/*
 * Checks the REGEDIT4 text written by FormatRegedit and read by ParseRegedit. It covers a value of
 * each kind written and read back, the looser forms a hand-edited file may take, and corrupt-file
 * errors that name both file and line. A sweep also cuts and damages every byte of a formatted
 * document. Each parse either raises DriverError or returns keys whose values are found whatever
 * their capitals.
 */
#include "platform/regedit_file.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace zelt::platform {
namespace {

constexpr std::string_view kKey = "HKEY_CURRENT_USER\\SOFTWARE\\ZELT32";

TEST(RegeditFile, FormatsEveryKindAndReadsItBack) {
  RegeditDocument document;
  StoredValues& values = document.Key(kKey).values;
  values.Set("Port", StoredValue::FromInteger(30));
  values.Set("Backlash", StoredValue::FromFloat(20.0));
  values.Set("Path", StoredValue::FromText(R"(C:\dir\"quoted")"));
  values.Set("Negative", StoredValue::FromInteger(-2));

  const std::string text = FormatRegedit(document);
  // Integers are eight lower-case hex digits in two's complement, so 30 is 0000001e and -2 is
  // fffffffe. A float is eight hex bytes. Text is quoted, with each backslash and quote escaped by
  // a backslash. The key ends with a blank line.
  EXPECT_EQ(text,
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\ZELT32]\n"
            "\"Port\"=dword:0000001e\n"
            "\"Backlash\"=hex:00,00,00,00,00,00,34,40\n"
            "\"Path\"=\"C:\\\\dir\\\\\\\"quoted\\\"\"\n"
            "\"Negative\"=dword:fffffffe\n"
            "\n");

  // Names are found whatever their capitals, and values keep the order they were set in.
  const RegeditDocument back = ParseRegedit(text, "zelt32.reg");
  ASSERT_EQ(back.keys.size(), 1u);
  const StoredValues& read = back.keys[0].values;
  EXPECT_EQ(read.ReadInteger("port"), 30);
  EXPECT_EQ(read.ReadFloat("BACKLASH"), 20.0);
  EXPECT_EQ(read.ReadText("Path"), R"(C:\dir\"quoted")");
  EXPECT_EQ(read.ReadInteger("Negative"), -2);
  EXPECT_EQ(read.all()[0].name, "Port");
}

TEST(RegeditFile, AcceptsHandEditedForms) {
  // CR LF ends, a byte-order mark, comments, blanks around '=', upper-case hex, a hex list
  // continued over lines, key paths in other capitals, and a value given twice.
  const std::string text =
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "; written by hand\r\n"
      "\r\n"
      "[hkey_current_user\\software\\zelt32]\r\n"
      "\"A\" = DWORD:0000000A\r\n"
      "\"B\"=hex:00,00,00,00,\\\r\n"
      "  00,00,F0,3F\r\n"
      "\"A\"=dword:0000000b\r\n"
      "\"Empty\"=hex:\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\ZELT32]\r\n"
      "\"C\"=\"\"\r\n";
  // Both sections name the same key in different capitals, so they merge into one. The second A
  // (0x0b = 11) replaces the first, and the hex list continued over two lines reads as one value.
  const RegeditDocument document = ParseRegedit(text, "f");
  ASSERT_EQ(document.keys.size(), 1u);
  const StoredValues& values = document.FindKey(kKey)->values;
  EXPECT_EQ(values.ReadInteger("A"), 11);
  EXPECT_EQ(values.ReadFloat("B"), 1.0);
  EXPECT_TRUE(values.Find("Empty")->bytes.empty());
  EXPECT_EQ(values.ReadText("C"), "");
}

TEST(RegeditFile, CorruptOrTruncatedTextNamesFileAndLine) {
  const struct {
    std::string_view text;
    const char* where;  // expected end of the message's location part
  } cases[] = {
      {"", "ligne 0"},
      {"REGEDIT4\n\n[K]\n\"A\"=dword:0000", "ligne 4"},  // cut in the middle of a line
      {"REGEDIT4\n\n[K]\n\"A\"=dword:000001\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=dword:0000000g\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=hex:0,12\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=hex:00,\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=hex:00,\\\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=\"open\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=\"bad \\n escape\"\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=\"text\" tail\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"=qword:00\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"A\"dword:00000001\n", "ligne 4"},
      {"REGEDIT4\n\n[K]\n\"\"=dword:00000001\n", "ligne 4"},
      {"REGEDIT4\n\n[K\n", "ligne 3"},
      {"REGEDIT4\n\"A\"=dword:00000001\n", "ligne 2"},
      {"REGEDIT4\n\n[K]\ngarbage\n", "ligne 4"},
      {"Windows Registry Editor Version 5.00\n", "ligne 1"},
      {"\n\n", "ligne 2"},
      {std::string_view("\0\0\0\0\n", 5), "ligne 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    try {
      ParseRegedit(c.text, "/home/u/.config/ZELT32/zelt32.reg");
      ADD_FAILURE() << "no error";
    } catch (const DriverError& e) {
      const std::string message = e.what();
      EXPECT_NE(
          message.find("'/home/u/.config/ZELT32/zelt32.reg', " + std::string(c.where) + " : "),
          std::string::npos)
          << message;
      EXPECT_EQ(message.rfind("Fichier de réglages corrompu : ", 0), 0u) << message;
    }
  }
}

TEST(RegeditFile, EveryCutOrDamagedByteIsCaughtOrReadsBackConsistently) {
  RegeditDocument document;
  StoredValues& values = document.Key(kKey).values;
  values.Set("Port", StoredValue::FromInteger(3));
  values.Set("LastAlpha", StoredValue::FromFloat(-1.5));
  values.Set("Note", StoredValue::FromText("a \"b\" \\"));
  const std::string text = FormatRegedit(document);

  // A cut inside a line is refused; a cut after a line end loses whole values only.
  for (size_t length = 0; length < text.size(); ++length) {
    const std::string cut = text.substr(0, length);
    // 9 is the length of "REGEDIT4\n". A cut that ends a line at or after the header parses, since
    // the header alone is a valid document; every other cut must raise.
    const bool wholeLines = length >= 9 && cut.back() == '\n';  // after "REGEDIT4\n"
    try {
      ParseRegedit(cut, "f");
      EXPECT_TRUE(wholeLines) << length;
    } catch (const DriverError&) {
      EXPECT_FALSE(wholeLines) << length;
    }
  }

  // Any damaged byte is refused, or gives a document that writes back to what it read.
  for (size_t at = 0; at < text.size(); ++at) {
    // Eight replacement bytes are tried at every position, chosen to break quotes, escapes, lines,
    // key brackets and hex lists.
    for (char replacement : {'\0', '"', '\\', '\n', '[', ',', 'x', '0'}) {
      std::string damaged = text;
      damaged[at] = replacement;
      try {
        const RegeditDocument read = ParseRegedit(damaged, "f");
        // A damaged text that still parses must be stable: formatting what was read and reading
        // that back gives the same text, though it need not match the damaged text.
        const RegeditDocument again = ParseRegedit(FormatRegedit(read), "f");
        EXPECT_EQ(FormatRegedit(again), FormatRegedit(read)) << at << " " << replacement;
      } catch (const DriverError&) {
      }
    }
  }
}

}  // namespace
}  // namespace zelt::platform
