/*
 * Checks the numeric helpers. Frac and Int split toward zero, and Round takes exact halves to
 * even. Rounding out of range or NaN raises DriverError "Range check error". Format and
 * ParseDouble use only the point whatever the locale, and Format raises when its arguments do not
 * match.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"

namespace zelt {
namespace {

TEST(Numbers, FracKeepsSignAndIntTruncates) {
  EXPECT_DOUBLE_EQ(Frac(-1.25), -0.25);
  EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
  EXPECT_DOUBLE_EQ(Int(-1.75), -1.0);
  EXPECT_DOUBLE_EQ(Int(1.75), 1.0);
}

// Only exact halves go to even: 1.5 and 2.5 both give 2, while 4266.6667 rounds normally to 4267.
TEST(Numbers, RoundHalfToEven) {
  const struct {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {4266.6667, 4267}, {-2.4, -2}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Numbers, RoundOutsideTargetIsRangeError) {
  // 2147483647.4 rounds down to the int32 maximum, while .6 rounds up to 2^31, which does not fit.
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_THROW(RoundToInt32(2147483647.6), DriverError);
  EXPECT_THROW(RoundToInt32(-2147483649.0), DriverError);
  EXPECT_THROW(Round(1e300), DriverError);
  EXPECT_THROW(Round(std::nan("")), DriverError);
  try {
    RoundToInt32(1e10);
  } catch (const DriverError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

TEST(Format, PointIsTheOnlyDecimalSeparator) {
  std::setlocale(LC_ALL, "fr_FR.UTF-8");  // must not matter
  EXPECT_EQ(Format("%1.3f / %1.3f", 1000.0, 15.0415), "1000.000 / 15.041");
  EXPECT_EQ(Format("Init lat=%1.5f long=%1.5f", 0.7854, -0.1), "Init lat=0.78540 long=-0.10000");
  EXPECT_EQ(ShortestText(0.5), "0.5");
  EXPECT_EQ(ShortestText(-1.2345), "-1.2345");
  double v = 0;
  EXPECT_TRUE(ParseDouble(" 15.041 ", v));
  EXPECT_DOUBLE_EQ(v, 15.041);
  EXPECT_FALSE(ParseDouble("15,041", v));
  // Resets the locale so that later tests run under "C".
  std::setlocale(LC_ALL, "C");
}

TEST(Format, IntegersTextsAndHex) {
  EXPECT_EQ(Format("Com %d cannot be opened !", 7), "Com 7 cannot be opened !");
  EXPECT_EQ(Format("(%d>%d)", 17u, 16), "(17>16)");
  // A precision of 4 pads the hex digits with zeros: 0x1a2 becomes 01A2.
  EXPECT_EQ(Format("[0x%.4X]", 0x1a2u), "[0x01A2]");
  EXPECT_EQ(Format("%0.4x%0.4x", 0x40c, 0x4e4), "040c04e4");
  EXPECT_EQ(Format(" 0x%02X", 0xE0), " 0xE0");
  EXPECT_EQ(Format("[%s] %d%%", "ab", -3), "[ab] -3%");
  EXPECT_THROW(Format("%d", "text"), DriverError);
  EXPECT_THROW(Format("%d %d", 1), DriverError);
}

}  // namespace
}  // namespace zelt
