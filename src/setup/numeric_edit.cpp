/*
 * Models a numeric edit field that checks its text as it changes and again when the field is left,
 * by the kind in FTypeData. SetText (a value from code) and Edit (typing) both go through
 * ShowText, which runs ChangeCheck only on a real change. ChangeCheck keeps the last accepted text
 * in Texte_, or shows an error box and puts Texte_ back. Exit compares the text with FMin..FMax,
 * replaces a value outside them by the bound, then calls FOnExit.
 */
#include "setup/numeric_edit.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/format.h"

namespace zelt::config {
namespace {

bool IsEmptyOrMinus(const std::string& text) {
  return text.empty() || text == "-";
}

bool EndsWithPoint(const std::string& text) {
  return !text.empty() && text.back() == '.';
}

bool ReadsAsWhole(std::string_view text) {
  return NbreEdit::WholeOrMarker(text) != NbreEdit::kWholeMarker;
}

bool ReadsAsDecimal(std::string_view text) {
  return NbreEdit::DecimalOrMarker(text) != NbreEdit::kDecimalMarker;
}

}  // namespace

NbreEdit::NbreEdit(platform::Ui& ui) : ui_(ui) {}

// Text that does not parse, or whose value lies outside int32_t, yields kWholeMarker. The 64-bit
// parse lets "3000000000" be told apart from a malformed text.
int32_t NbreEdit::WholeOrMarker(std::string_view text) {
  int64_t value = 0;
  if (!ParseInt64(text, value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    return kWholeMarker;
  return static_cast<int32_t>(value);
}

double NbreEdit::DecimalOrMarker(std::string_view text) {
  double value = 0;
  // Infinities and NaN read by the parser are not numbers a field may hold.
  if (!ParseDouble(text, value) || !std::isfinite(value)) return kDecimalMarker;
  return value;
}

// Rounds half to even: a bound of 3.5 shows as "4" and 2.5 as "2".
std::string NbreEdit::WholeBoundText(double bound) {
  // nearbyint rounds halves to even in the default rounding mode; + 0.0 drops a negative zero.
  return FixedText(std::nearbyint(bound) + 0.0, 0);
}

std::string NbreEdit::DecimalBoundText(double bound) {
  char buf[64];
  // Up to 15 significant digits, with the shortest fitting form: 0.1 gives "0.1" and 1e20 gives
  // "1e+20".
  const auto res = std::to_chars(buf, buf + sizeof buf, bound, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

void NbreEdit::SetText(const std::string& value) {
  Texte_ = value;
  ShowText(value);
}

void NbreEdit::Edit(const std::string& value) {
  ShowText(value);
}

// Stops when the text is unchanged. This keeps ChangeCheck and onChange_ from firing again when
// Refuse or OutOfRange shows a text that is already shown.
void NbreEdit::ShowText(const std::string& value) {
  if (value == shown_) return;
  shown_ = value;
  ChangeCheck();
}

void NbreEdit::Refuse() {
  const uint32_t saved = color_;
  color_ = kRefusedColor;
  ui_.Ask({kRefusedId, kRefusedText, platform::BoxKind::Error});
  // The decimal kind gets its colour back before the kept text is shown, so the ChangeCheck and
  // onChange_ that ShowText runs see the old colour. The other kinds still see kRefusedColor
  // there.
  if (FTypeData == kDecimalInRange) {
    color_ = saved;
    ShowText(Texte_);
  } else {
    ShowText(Texte_);
    color_ = saved;
  }
}

void NbreEdit::ChangeCheck() {
  const std::string text = shown_;
  switch (FTypeData) {
    case kAnyNumber:
      if (!IsEmptyOrMinus(text) && !ReadsAsWhole(text) && !ReadsAsDecimal(text)) Refuse();
      break;
    case kWholeInRange:
      // Empty and a lone "-" are accepted so that typing a negative number can begin.
      if (IsEmptyOrMinus(text) || ReadsAsWhole(text))
        Texte_ = text;
      else
        Refuse();
      break;
    case kDecimalInRange:
      // A trailing point is also accepted while typing, so "12." becomes Texte_ even though it
      // does not read as a decimal.
      if (!IsEmptyOrMinus(text) && !EndsWithPoint(text) && !ReadsAsDecimal(text))
        Refuse();
      else
        Texte_ = text;
      break;
    default:
      break;
  }
  if (onChange_) onChange_(*this);
}

void NbreEdit::OutOfRange(const char* id, const std::string& text, const std::string& bound) {
  const uint32_t saved = color_;
  color_ = kRefusedColor;
  ui_.Ask({id, text + bound, platform::BoxKind::Error});
  if (FTypeData == kDecimalInRange) {
    color_ = saved;
    ShowText(bound);
  } else {
    ShowText(bound);
    color_ = saved;
  }
}

void NbreEdit::Exit() {
  const std::string text = shown_;
  // Bounds are checked only when FMax > FMin; equal bounds disable the check. With FMin 0, FMax
  // 255 and "300", the whole kind shows the error and then "255", which ChangeCheck then accepts
  // into Texte_.
  const bool ranged = FMax > FMin;
  if (FTypeData == kWholeInRange) {
    const int32_t v = WholeOrMarker(text);
    if (!text.empty() && ranged && v > FMax)
      OutOfRange(kTooHighId, kTooHighText, WholeBoundText(FMax));
    else if (!text.empty() && ranged && v < FMin)
      OutOfRange(kTooLowId, kTooLowText, WholeBoundText(FMin));
    else
      Texte_ = text;
  } else if (FTypeData == kDecimalInRange) {
    const double v = DecimalOrMarker(text);
    const bool checked = !IsEmptyOrMinus(text) && ranged && !EndsWithPoint(text);
    if (checked && v > FMax)
      OutOfRange(kTooHighId, kTooHighText, DecimalBoundText(FMax));
    else if (checked && v < FMin)
      OutOfRange(kTooLowId, kTooLowText, DecimalBoundText(FMin));
    else
      Texte_ = text;
  }
  if (FOnExit) FOnExit(*this);
}

}  // namespace zelt::config
