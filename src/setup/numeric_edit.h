// NbreEdit, the numeric one-line edit of the setup dialog, as a model: it refuses text that is
// not a number while the user types and, for kinds 1 and 2, brings the value back within
// [ValMin, ValMax] when the user leaves the field. Errors are shown in boxes through the Ui
// seam; no check raises to the caller.
//
// A view calls Edit for each change the user makes to the shown text and Exit when the field
// loses the focus, and shows Text and Color. Changing the shown text to a different text runs
// the change check, whether the user or the code changes it; setting the same text again does
// nothing (the toolkit's edit behaves so).
//
// Numbers: whole numbers are 32-bit decimals with an optional sign; decimal numbers use "."
// as separator, an optional sign and exponent, and must be finite. A text that does not read
// reads as the marker of its kind, and a text equal to the marker fails its reading.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui.h"

namespace zelt::config {

class NbreEdit {
 public:
  using Handler = std::function<void(NbreEdit& sender)>;

  // TypeData values; any other value checks nothing.
  static constexpr uint8_t kAnyNumber = 0;       // any number, no range
  static constexpr uint8_t kWholeInRange = 1;    // whole number within the range
  static constexpr uint8_t kDecimalInRange = 2;  // decimal number within the range

  static constexpr int32_t kWholeMarker = 542180454;
  static constexpr double kDecimalMarker = 12545.28778878;

  // Background colours, 0xRRGGBB.
  static constexpr uint32_t kWindowColor = 0xFFFFFF;
  static constexpr uint32_t kRefusedColor = 0xFF4444;  // RGB 255, 68, 68

  static constexpr const char* kRefusedId = "numeric_edit_refused";
  static constexpr const char* kTooHighId = "numeric_edit_too_high";
  static constexpr const char* kTooLowId = "numeric_edit_too_low";
  static constexpr const char* kRefusedText =
      "Entrée incorrecte (caractères A-Z, ou a-z sont interdits) !";
  static constexpr const char* kTooHighText = "Nombre trop élevé par rapport à : ";
  static constexpr const char* kTooLowText = "Nombre trop faible par rapport à : ";

  // `ui` shows the error boxes (single button OK).
  explicit NbreEdit(platform::Ui& ui);

  double ValMax() const { return FMax; }
  double ValMin() const { return FMin; }
  uint8_t TypeData() const { return FTypeData; }
  void SetValMax(double value) { FMax = value; }
  void SetValMin(double value) { FMin = value; }
  void SetTypeData(uint8_t kind) { FTypeData = kind; }

  // The user's handlers, called after the control's own checks with this control as sender.
  void SetOnChange(Handler handler) { onChange_ = std::move(handler); }
  void SetOnExit(Handler handler) { FOnExit = std::move(handler); }

  // The shown text.
  const std::string& Text() const { return shown_; }
  // The remembered text: the last text set from code, or the last accepted typed text (kinds
  // 1 and 2). A refused text is replaced by it.
  const std::string& Texte() const { return Texte_; }
  uint32_t Color() const { return color_; }

  // From code: Texte := value, then the shown text := value.
  void SetText(const std::string& value);
  // The user changed the shown text to `value`.
  void Edit(const std::string& value);
  // The field lost the input focus.
  void Exit();

  // The readings of the checks: the value, or the marker of the kind when the text does not
  // read as one.
  static int32_t WholeOrMarker(std::string_view text);
  static double DecimalOrMarker(std::string_view text);
  // A bound as the too-high and too-low boxes write it: kind 1 the nearest whole number
  // (halves to even), kind 2 up to 15 significant digits without trailing zeros.
  static std::string WholeBoundText(double bound);
  static std::string DecimalBoundText(double bound);

 private:
  void ShowText(const std::string& value);
  void ChangeCheck();
  void Refuse();
  void OutOfRange(const char* id, const std::string& text, const std::string& bound);

  platform::Ui& ui_;
  double FMax = 0;
  double FMin = 0;
  uint8_t FTypeData = kAnyNumber;
  Handler onChange_;
  Handler FOnExit;
  std::string Texte_;
  std::string shown_;
  uint32_t color_ = kWindowColor;
};

}  // namespace zelt::config
