/*
 * Tests the speed calculator behind the parameters page. SixDigits formats numbers for the labels.
 * Evaluate takes the Alpha and Delta tooth counts as text and gives either computed results with
 * their labels or a CalculatorRefusal. Current turns the page's ten text fields into labels or a
 * refusal. Each outcome is a std::variant, so every test first checks which alternative came back
 * before reading it.
 */
#include "config/speed_calculator.h"

#include <gtest/gtest.h>

#include <variant>

namespace zelt::config {
namespace {

// The value is first rounded to six significant digits and then printed with the given decimals,
// so 106.9586973349841 becomes 106.959 and then "106.959000". 999999.6 rounds up to 1.00000e6,
// which no longer fits six digits in fixed form and prints in exponent form.
TEST(SpeedCalculator, SixSignificantDigitsThenFixedDecimals) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {106.9586973349841, 6, "106.959000"},  // places past the sixth digit print as 0
      {15.041066812732137, 1, "15.0"},
      {133.69837166873012, 3, "133.698"},
      {0.000123456789, 9, "0.000123457"},
      {999999.6, 1, "1.00000E+06"},  // rounds up into the exponent form
      {51200.0, 1, "51200.0"},
      {-2.5, 2, "-2.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(SixDigits(c.x, c.decimals), c.text) << c.x;
}

// A resolution of 9216000 is 360 teeth times 25600 micro-steps. The Delta guide rate is 0, so its
// label shows 0 without decimals. minusAlpha is 0.8 of a turn's micro-steps spread over a sidereal
// day.
TEST(SpeedCalculator, EvaluateWithEqualWheelsOf360Teeth) {
  const auto outcome = Evaluate("360", "360");
  ASSERT_TRUE(std::holds_alternative<Evaluation>(outcome));
  const Evaluation& e = std::get<Evaluation>(outcome);
  EXPECT_EQ(e.results.resolAlpha, 9216000);
  EXPECT_EQ(e.results.resolDelta, 9216000);
  EXPECT_EQ(e.labels.resolAlpha, "Résolution codeur = 9216000 µPas/tour 0.14 \"/µpas");
  EXPECT_EQ(e.labels.siderealAlpha, "Vit. Sidérale = 106.959000 uPas/sec =>15.0 sec d'arc/sec");
  EXPECT_EQ(e.labels.corrAlpha, "Vit. Correction = 133.698 uPas/sec=>18.8 sec d'arc/sec");
  EXPECT_EQ(e.labels.slowAlpha, "Vit. Pointage Lente  = 2560.0 uPas/sec => 0,1°/sec");
  EXPECT_EQ(e.labels.fastAlpha, "Vit. Pointage Rapide  = 51200.0 uPas/sec => 2°/sec");
  EXPECT_EQ(e.labels.guideDelta, "Vit. Guidage = 0 uPas/sec => 0 sec d'arc/sec");
  EXPECT_EQ(e.labels.corrDelta, "Vit. Correction = 39.575 uPas/sec =>5.6 sec d'arc/sec");
  EXPECT_DOUBLE_EQ(e.results.guideDelta, 0);
  EXPECT_DOUBLE_EQ(e.results.minusAlpha, 0.8 * 9216000 / kSiderealDaySeconds);
}

// Halving the Delta wheel halves its resolution to 4608000. The correction rate in micro-steps
// drops with it, but the arc-second rate stays at 5.6.
TEST(SpeedCalculator, DeltaCorrectionUsesTheDeltaWheel) {
  const Evaluation e = std::get<Evaluation>(Evaluate("360", "180"));
  EXPECT_EQ(e.results.resolDelta, 4608000);
  EXPECT_EQ(e.labels.resolDelta, "Résolution codeur = 4608000 µPas/tour 0.28 \"/µpas");
  // 0.37 of the sidereal rate whatever the wheel: 0.37 x 15.04 arc seconds per second.
  EXPECT_EQ(e.labels.corrDelta, "Vit. Correction = 19.787 uPas/sec =>5.6 sec d'arc/sec");
}

// A count is refused when it is empty, signed, zero, fractional or not a number, or when teeth
// times 25600 overflows a 32-bit int. 83887 × 25600 = 2147507200 is above 2147483647, while 83886
// × 25600 = 2147481600 still fits.
TEST(SpeedCalculator, TeethThatAreNotAPositiveWholeNumberComputeNothing) {
  for (const char* teeth : {"", "-", "0", "-360", "12.5", "abc", "83887", "2147483647"}) {
    const auto outcome = Evaluate(teeth, "360");
    ASSERT_TRUE(std::holds_alternative<CalculatorRefusal>(outcome)) << teeth;
    EXPECT_NE(std::get<CalculatorRefusal>(outcome).message.find("Roue dentée Alpha"),
              std::string::npos);
  }
  EXPECT_TRUE(std::holds_alternative<Evaluation>(Evaluate("83886", "1")));  // 83886 x 25600 fits
}

// Current parses the stored texts as they are and does not recompute them from tooth counts.
TEST(SpeedCalculator, CurrentDescribesTheParametersPage) {
  CurrentParameters f{"4608000", "4608000", "53.479", "26.74",  "855.66",
                      "50000",   "0",       "26.74",  "855.66", "50000"};
  const auto outcome = Current(f);
  ASSERT_TRUE(std::holds_alternative<CalculatorLabels>(outcome));
  const CalculatorLabels& l = std::get<CalculatorLabels>(outcome);
  EXPECT_EQ(l.resolAlpha, "Résolution codeur = 4608000 uPas/tour 0.28 \"/µpas");
  EXPECT_EQ(l.siderealAlpha, "Vit. Sidérale = 53.479000 uPas/sec =>15.0 sec d'arc/sec");
  EXPECT_EQ(l.corrAlpha, "Vit. Correction = 26.740 uPas/sec =>7.5 sec d'arc/sec");
  EXPECT_EQ(l.fastAlpha, "Vit. Pointage Rapide  = 50000.0 uPas/sec => 3.9°/sec");
  EXPECT_EQ(l.guideDelta, "Vit. Guidage = 0.000000 uPas/sec =>0.0 sec d'arc/sec");

  // A zero resolution is refused because it would be a divisor. A field that is not a number is
  // refused with its page label in the message.
  f.resolDelta = "0";  // would divide by zero
  EXPECT_TRUE(std::holds_alternative<CalculatorRefusal>(Current(f)));
  f.resolDelta = "4608000";
  f.slowDelta = "-";
  const auto refused = Current(f);
  ASSERT_TRUE(std::holds_alternative<CalculatorRefusal>(refused));
  EXPECT_NE(std::get<CalculatorRefusal>(refused).message.find("Vit. Centre (Déclinaison)"),
            std::string::npos);
}

}  // namespace
}  // namespace zelt::config
