/*
 * Checks the UTF-8 and UTF-16 conversions: texts survive a round trip, malformed bytes and lone
 * surrogates become U+FFFD, and CopyToBuffer cuts a text to fit without splitting a surrogate
 * pair.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/utf16.h"

namespace zelt {
namespace {

TEST(Utf16, RoundTrips) {
  const char* const texts[] = {"", "Plugin telescope ZELT32", "Contrôle ¤ µs Équipe", "€ 𝄞 tail"};
  for (const char* text : texts) EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(text)), text) << text;
  // é is the single unit U+00E9, while 𝄞 lies beyond the 16-bit range and becomes the pair D834
  // DD1E.
  EXPECT_EQ(Utf16FromUtf8("é𝄞"), std::u16string(u"\u00E9\xD834\xDD1E"));
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
  const struct {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                            // byte that starts nothing
      {"\xC3", u"\uFFFD"},                      // sequence cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  // Each bad byte of an overlong or surrogate sequence gives its own U+FFFD: two for C0 AF, three
  // for ED A0 80.
  for (const auto& c : cases) EXPECT_EQ(Utf16FromUtf8(c.in), c.out);
  EXPECT_EQ(Utf8FromUtf16(std::u16string(u"x\xD834y")), "x\xEF\xBF\xBDy");  // lone surrogate
}

TEST(Utf16, CopyToBufferCutsWithoutSplittingAPair) {
  char16_t buffer[4];
  CopyToBuffer(u"ab", buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  CopyToBuffer(u"abcdef", buffer, 4);
  // Four units hold three characters and the terminating NUL.
  EXPECT_EQ(std::u16string(buffer), u"abc");
  CopyToBuffer(u"ab\xD834\xDD1E", buffer, 4);  // the pair would straddle the end
  // After "ab" only one unit is left before the NUL, so the whole pair is dropped.
  EXPECT_EQ(std::u16string(buffer), u"ab");
}

}  // namespace
}  // namespace zelt
