// The speed calculator of the setup dialog's "Calcul" page: from the teeth of the two worm
// wheels ("&Evaluer") or from the rates of the "Paramètres" page ("&Actuel"), the axes'
// resolutions and rates with the texts of the result labels. Pure functions: any thread.
//
// Units: a wheel of n teeth turns once in n x 25600 microsteps; one turn is 1296000 arc
// seconds; rates are microsteps per second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelt::config {

inline constexpr double kSiderealDaySeconds = 86164.101;
inline constexpr int32_t kMicrostepsPerTooth = 25600;

// F(x, d): x rounded to six significant digits, written with d decimals (the places past the
// sixth significant digit print as 0) and "." as separator; from 1000000 up (after rounding)
// the exponent form "1.23457E+06".
std::string SixDigits(double x, int decimals);

// What "&Evaluer" computes and "&Utiliser" transfers.
struct CalculatorResults {
  int32_t resolAlpha = 0;  // microsteps per turn
  int32_t resolDelta = 0;
  double guideAlpha = 0, guideDelta = 0;
  double plusAlpha = 0, plusDelta = 0;
  double minusAlpha = 0, minusDelta = 0;
  double slowAlpha = 0, slowDelta = 0;
  double fastAlpha = 0, fastDelta = 0;
};

// The ten result labels (control names in the comments).
struct CalculatorLabels {
  std::string resolAlpha;     // LabelResolAlpha
  std::string siderealAlpha;  // LabelVitSid
  std::string corrAlpha;      // Label2VitCorrAlpha
  std::string slowAlpha;      // LabelVitPointLentAlpha
  std::string fastAlpha;      // LabelVitPointRapideAlpha
  std::string resolDelta;     // LabelResolDelta
  std::string guideDelta;     // LabelVitGuidage
  std::string corrDelta;      // Label2VitCorrDelta
  std::string slowDelta;      // LabelVitPointLentDelta
  std::string fastDelta;      // LabelVitPointRapideDelta
};

// A field that holds no usable value: the message to show, naming the field.
struct CalculatorRefusal {
  std::string message;
};

// A resolution from a whole number of teeth or microsteps: positive, and (teeth) its product
// with 25600 within 32 bits. Nothing when the text is not such a number.
std::optional<int32_t> ResolutionFromTeeth(const std::string& teethText);
std::optional<int32_t> PositiveResolution(const std::string& resolutionText);

// "&Evaluer" from the texts of EditResolAlpha and EditResolDelta.
struct Evaluation {
  CalculatorResults results;
  CalculatorLabels labels;
};
std::variant<Evaluation, CalculatorRefusal> Evaluate(const std::string& teethAlpha,
                                                     const std::string& teethDelta);

// "&Actuel" from the texts of the "Paramètres" page.
struct CurrentParameters {
  std::string resolAlpha, resolDelta;                           // Edit_Resol_AD, Edit_Resol_DEC
  std::string guideAlpha, corrPlusAlpha, slowAlpha, fastAlpha;  // Edit_V_..._AD
  std::string guideDelta, corrPlusDelta, slowDelta, fastDelta;  // Edit_V_..._DEC
};
std::variant<CalculatorLabels, CalculatorRefusal> Current(const CurrentParameters& fields);

}  // namespace zelt::config
