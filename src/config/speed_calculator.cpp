/*
 * Turns the texts of the calculator page into axis resolutions, rates and result-label texts.
 * Evaluate derives everything from the two teeth counts: each resolution is teeth x 25600
 * microsteps per turn, and every rate follows from it. Current instead takes the resolutions and
 * eight rate texts typed on the parameters page and only converts them for display. Both check
 * every field before computing, stop at the first bad one with a refusal naming it, and print
 * their numbers through SixDigits.
 */
#include "config/speed_calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/format.h"

namespace zelt::config {
namespace {

// Arc seconds in one turn (360 x 3600); divided by microsteps per turn it gives arc seconds per
// microstep, e.g. 1296000 / 3686400 = 0.35 for a 144-tooth wheel.
constexpr double kArcsecPerTurn = 1296000.0;

std::string NotWholeText(const std::string& field) {
  return "Valeur incorrecte dans le champ « " + field +
         " » : un nombre entier positif est attendu.";
}

std::string NotNumberText(const std::string& field) {
  return "Valeur incorrecte dans le champ « " + field + " » : un nombre est attendu.";
}

// The resolution is positive here because both callers check it before building any label.
std::string ResolutionText(int32_t resolution, const char* unit) {
  return "Résolution codeur = " + std::to_string(resolution) + unit +
         FixedText(kArcsecPerTurn / resolution, 2) + " \"/µpas";
}

// A rate in microsteps per second, then the same rate in arc seconds per second, rate x 1296000 /
// resolution: for 144 teeth the sidereal 42.7835 gives 42.7835 x 0.3515625 ≈ 15.04.
std::string ArcsecLine(const char* head, double rate, int digits, const char* arrow,
                       int32_t resolution) {
  return head + SixDigits(rate, digits) + arrow + SixDigits(rate * kArcsecPerTurn / resolution, 1) +
         " sec d'arc/sec";
}

// Degrees per second is rate x 360 / resolution; only Current uses it, where the slow and fast
// rates are typed rather than fixed at 0.1 and 2 degrees per second.
std::string DegreesLine(const char* head, double rate, int32_t resolution) {
  return head + SixDigits(rate, 1) + " uPas/sec => " + SixDigits(rate * 360 / resolution, 1) +
         "°/sec";
}

constexpr const char* kSlowHead = "Vit. Pointage Lente  = ";
constexpr const char* kFastHead = "Vit. Pointage Rapide  = ";

}  // namespace

std::string SixDigits(double x, int decimals) {
  // Infinities and NaN print with no 'e', so the exponent search below would find nothing; they
  // take the shortest text instead.
  if (!std::isfinite(x)) return ShortestText(x);
  // Six significant digits through the exponent form, then back to a double.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5e", x);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const double mantissa = x / std::pow(10.0, exponent);
  double rounded = 0;
  // Printing the mantissa with five decimals keeps six significant digits: 42.78348 gives
  // "4.27835e+01", exponent 1, mantissa text 4.27835, so rounded is 42.7835.
  ParseDouble(FixedText(mantissa, 5) + "e" + std::to_string(exponent), rounded);
  // The test runs on the rounded value, so 999999.7 becomes 1000000 and prints as 1.00000E+06, and
  // 1234567 prints as 1.23457E+06.
  if (std::fabs(rounded) >= 1000000.0) {
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    return FixedText(rounded / std::pow(10.0, e), 5) + "E" + (e < 0 ? "-" : "+") +
           (std::abs(e) < 10 ? "0" : "") + std::to_string(std::abs(e));
  }
  return FixedText(rounded, decimals);
}

std::optional<int32_t> PositiveResolution(const std::string& resolutionText) {
  int64_t value = 0;
  // Parsed as 64 bits so a value past the 32-bit range is refused rather than wrapped; zero and
  // negatives are refused since the resolution divides every rate.
  if (!ParseInt64(resolutionText, value) || value <= 0 ||
      value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ResolutionFromTeeth(const std::string& teethText) {
  int64_t teeth = 0;
  // The bound 2147483647 / 25600 = 83886 teeth keeps the product within int32; 83887 teeth is
  // refused.
  if (!ParseInt64(teethText, teeth) || teeth <= 0 ||
      teeth > std::numeric_limits<int32_t>::max() / kMicrostepsPerTooth)
    return std::nullopt;
  return static_cast<int32_t>(teeth * kMicrostepsPerTooth);
}

std::variant<Evaluation, CalculatorRefusal> Evaluate(const std::string& teethAlpha,
                                                     const std::string& teethDelta) {
  const std::optional<int32_t> ra = ResolutionFromTeeth(teethAlpha);
  // Alpha is checked first, so when both texts are bad the refusal names Alpha.
  if (!ra) return CalculatorRefusal{NotWholeText("Roue dentée Alpha")};
  const std::optional<int32_t> rd = ResolutionFromTeeth(teethDelta);
  if (!rd) return CalculatorRefusal{NotWholeText("Roue dentée Delta")};

  Evaluation e;
  CalculatorResults& r = e.results;
  r.resolAlpha = *ra;
  r.resolDelta = *rd;
  // Microsteps per second that turn the axis once per sidereal day: for 144 teeth, 3686400 /
  // 86164.101 ≈ 42.7835.
  const double sa = r.resolAlpha / kSiderealDaySeconds;
  const double sd = r.resolDelta / kSiderealDaySeconds;
  r.guideAlpha = sa;
  // Delta gets a zero guide rate, matching the fixed text of its guide label below.
  r.guideDelta = 0;
  // Alpha's correction rates are 1.25 and 0.8 times its sidereal rate; Delta gets 0.37 times its
  // own in both directions.
  r.plusAlpha = 1.25 * sa;
  r.minusAlpha = 0.8 * sa;
  r.plusDelta = r.minusDelta = 0.37 * sd;
  // One turn is the resolution over 360 degrees, so 0.1 degree per second is resolution / 3600 and
  // 2 degrees per second is resolution / 180, the values the slow and fast labels state.
  r.slowAlpha = r.resolAlpha / 3600.0;
  r.slowDelta = r.resolDelta / 3600.0;
  r.fastAlpha = r.resolAlpha / 180.0;
  r.fastDelta = r.resolDelta / 180.0;

  CalculatorLabels& l = e.labels;
  l.resolAlpha = ResolutionText(r.resolAlpha, " µPas/tour ");
  l.resolDelta = ResolutionText(r.resolDelta, " µPas/tour ");
  l.siderealAlpha = ArcsecLine("Vit. Sidérale = ", sa, 6, " uPas/sec =>", r.resolAlpha);
  l.corrAlpha = ArcsecLine("Vit. Correction = ", r.plusAlpha, 3, " uPas/sec=>", r.resolAlpha);
  l.slowAlpha = kSlowHead + SixDigits(r.slowAlpha, 1) + " uPas/sec => 0,1°/sec";
  l.fastAlpha = kFastHead + SixDigits(r.fastAlpha, 1) + " uPas/sec => 2°/sec";
  l.guideDelta = "Vit. Guidage = 0 uPas/sec => 0 sec d'arc/sec";
  l.corrDelta = ArcsecLine("Vit. Correction = ", r.plusDelta, 3, " uPas/sec =>", r.resolDelta);
  l.slowDelta = kSlowHead + SixDigits(r.slowDelta, 1) + " uPas/sec => 0,1°/sec";
  l.fastDelta = kFastHead + SixDigits(r.fastDelta, 1) + " uPas/sec => 2°/sec";
  return e;
}

// Nothing is derived here: the resolutions are taken as microsteps per turn and each typed rate is
// only converted for its label, so only labels are returned.
std::variant<CalculatorLabels, CalculatorRefusal> Current(const CurrentParameters& f) {
  const std::optional<int32_t> ra = PositiveResolution(f.resolAlpha);
  if (!ra) return CalculatorRefusal{NotWholeText("Résolution (Ascension Droite)")};
  const std::optional<int32_t> rd = PositiveResolution(f.resolDelta);
  if (!rd) return CalculatorRefusal{NotWholeText("Résolution (Déclinaison)")};

  // Each entry refers to its text in `f` and receives the parsed value; the array order fixes
  // which field a refusal names first and the index each label reads below.
  struct Speed {
    const std::string& text;
    const char* field;
    double value = 0;
  };
  Speed speeds[] = {{f.guideAlpha, "Vit. guide (Ascension Droite)"},
                    {f.corrPlusAlpha, "Vit. Corr. + (Ascension Droite)"},
                    {f.slowAlpha, "Vit. Centre (Ascension Droite)"},
                    {f.fastAlpha, "Vit. Pointe (Ascension Droite)"},
                    {f.guideDelta, "Vit. guide (Déclinaison)"},
                    {f.corrPlusDelta, "Vit. Corr. + (Déclinaison)"},
                    {f.slowDelta, "Vit. Centre (Déclinaison)"},
                    {f.fastDelta, "Vit. Pointe (Déclinaison)"}};
  // A text that parses to infinity is refused like a non-number.
  for (Speed& s : speeds)
    if (!ParseDouble(s.text, s.value) || !std::isfinite(s.value))
      return CalculatorRefusal{NotNumberText(s.field)};

  CalculatorLabels l;
  l.resolAlpha = ResolutionText(*ra, " uPas/tour ");
  l.resolDelta = ResolutionText(*rd, " uPas/tour ");
  l.siderealAlpha = ArcsecLine("Vit. Sidérale = ", speeds[0].value, 6, " uPas/sec =>", *ra);
  l.corrAlpha = ArcsecLine("Vit. Correction = ", speeds[1].value, 3, " uPas/sec =>", *ra);
  l.slowAlpha = DegreesLine(kSlowHead, speeds[2].value, *ra);
  l.fastAlpha = DegreesLine(kFastHead, speeds[3].value, *ra);
  l.guideDelta = ArcsecLine("Vit. Guidage = ", speeds[4].value, 6, " uPas/sec =>", *rd);
  l.corrDelta = ArcsecLine("Vit. Correction = ", speeds[5].value, 3, " uPas/sec =>", *rd);
  l.slowDelta = DegreesLine(kSlowHead, speeds[6].value, *rd);
  l.fastDelta = DegreesLine(kFastHead, speeds[7].value, *rd);
  return l;
}

}  // namespace zelt::config
