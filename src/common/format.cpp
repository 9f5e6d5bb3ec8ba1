/*
 * Implements the locale-independent formatting and parsing declared in format.h. FormatList walks
 * the pattern once, copying plain characters. For each '%' it reads flags, width and precision
 * into a Spec, takes the next argument and checks its kind against the conversion letter. Digits
 * or FixedText then build the text and Pad applies the width. A malformed directive, missing
 * argument or mismatched kind raises through RaiseFormatError, and arguments left over when the
 * pattern ends are ignored.
 */
#include "common/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/error.h"

namespace zelt {
namespace {

// One directive's settings; a precision of -1 means none was written, which %f reads as two
// decimals and the integer and text conversions read as no limit.
struct Spec {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conversion = 0;
};

[[noreturn]] void RaiseFormatError(std::string_view pattern) {
  Raise("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

// With '-' the spaces go after the body, and '-' wins over '0'; zero fill applies to numbers only
// and goes after a leading minus, so "-5" at width 5 becomes "-0005". A body already at or beyond
// the width is kept whole.
void Pad(std::string& out, std::string body, const Spec& spec, bool numeric) {
  const int missing = spec.width - static_cast<int>(body.size());
  if (missing <= 0) {
    out += body;
  } else if (spec.left) {
    out += body;
    out.append(missing, ' ');
  } else if (spec.zero && numeric) {
    const size_t sign = (!body.empty() && body[0] == '-') ? 1 : 0;
    body.insert(sign, static_cast<size_t>(missing), '0');
    out += body;
  } else {
    out.append(missing, ' ');
    out += body;
  }
}

// The 32-byte buffer holds the 20 decimal digits of any uint64_t; zeros then pad to minDigits, so
// 0x1F with minDigits 4 gives "001f".
std::string Digits(uint64_t magnitude, int base, bool upper, int minDigits) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, base);
  std::string digits(buf, res.ptr);
  if (upper)
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (minDigits > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return digits;
}

}  // namespace

std::string FixedText(double value, int decimals) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // to_chars fails when the fixed text does not fit the 400 bytes, and the result is then "NAN".
  if (res.ec != std::errc()) return "NAN";
  return std::string(buf, res.ptr);
}

std::string ShortestText(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

namespace {
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}
}  // namespace

bool ParseDouble(std::string_view text, double& value) {
  text = Trim(text);
  // std::from_chars takes a minus but no plus, so the plus is dropped here; " +1.5 " reads as 1.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double parsed = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Anything after the number, as in "1.5x" or "1,5", refuses the text and leaves value unchanged.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool ParseInt64(std::string_view text, int64_t& value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int64_t parsed = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= pattern.size()) RaiseFormatError(pattern);
    if (pattern[i] == '%') {
      out += '%';
      continue;
    }
    Spec spec;
    // Flags may repeat in any order; digits after them form the width and a '.' starts the
    // precision, so "%-8.3f" gives left, width 8, precision 3.
    for (; i < pattern.size() && (pattern[i] == '-' || pattern[i] == '0'); ++i)
      (pattern[i] == '-' ? spec.left : spec.zero) = true;
    for (; i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])); ++i)
      spec.width = spec.width * 10 + (pattern[i] - '0');
    if (i < pattern.size() && pattern[i] == '.') {
      spec.precision = 0;
      for (++i; i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])); ++i)
        spec.precision = spec.precision * 10 + (pattern[i] - '0');
    }
    // Every directive other than %% takes exactly one argument.
    if (i >= pattern.size() || next == args.end()) RaiseFormatError(pattern);
    spec.conversion = pattern[i];
    const FormatArg& arg = *next++;
    using Kind = FormatArg::Kind;
    switch (spec.conversion) {
      case 'd':
      case 'u': {
        if (arg.kind() != Kind::Signed && arg.kind() != Kind::Unsigned) RaiseFormatError(pattern);
        const bool negative = arg.kind() == Kind::Signed && arg.AsSigned() < 0;
        // Negating in unsigned arithmetic gives the magnitude even of the lowest int64_t:
        // -9223372036854775808 becomes 9223372036854775808, and "-" is put back in front.
        const uint64_t magnitude =
            negative ? 0 - static_cast<uint64_t>(arg.AsSigned()) : arg.AsUnsigned();
        Pad(out, (negative ? "-" : "") + Digits(magnitude, 10, false, spec.precision), spec, true);
        break;
      }
      case 'x':
      case 'X': {
        if (arg.kind() != Kind::Signed && arg.kind() != Kind::Unsigned) RaiseFormatError(pattern);
        Pad(out, Digits(arg.AsUnsigned(), 16, spec.conversion == 'X', spec.precision), spec, true);
        break;
      }
      case 'f': {
        if (arg.kind() != Kind::Float) RaiseFormatError(pattern);
        // Without a precision two decimals are written: "%f" of 1.5 gives "1.50".
        Pad(out, FixedText(arg.AsFloat(), spec.precision < 0 ? 2 : spec.precision), spec, true);
        break;
      }
      case 's': {
        if (arg.kind() != Kind::Text) RaiseFormatError(pattern);
        std::string text(arg.AsText());
        // For text the precision is a maximum byte count: "%.3s" of "abcdef" gives "abc".
        if (spec.precision >= 0 && static_cast<int>(text.size()) > spec.precision)
          text.resize(static_cast<size_t>(spec.precision));
        Pad(out, text, spec, false);
        break;
      }
      default:
        RaiseFormatError(pattern);
    }
  }
  return out;
}

}  // namespace zelt
