// Text formatting with the full stop as the only decimal separator, whatever the locale.
// Format() understands the printf subset the driver's texts use:
//   %d %u %x %X %s %f %%, with the flags '-' and '0', a width and a precision
//   ("%1.3f", "%0.4x", "%02X"). For integers the precision is the minimum digit count.
// A mismatched or missing argument raises DriverError ("Format '…' invalid or
// incompatible with argument").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelt {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Float, Text };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  FormatArg(T v) : kind_(Kind::Signed), i_(v) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
  FormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(double v) : kind_(Kind::Float), f_(v) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), s_(v) {}

  Kind kind() const { return kind_; }
  int64_t AsSigned() const { return kind_ == Kind::Signed ? i_ : static_cast<int64_t>(u_); }
  uint64_t AsUnsigned() const { return kind_ == Kind::Unsigned ? u_ : static_cast<uint64_t>(i_); }
  double AsFloat() const { return f_; }
  std::string_view AsText() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double f_ = 0;
  std::string_view s_;
};

std::string FormatList(std::string_view pattern, std::initializer_list<FormatArg> args);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  return FormatList(pattern, {FormatArg(args)...});
}

// Fixed-point text with `decimals` digits after the point ("%1.<decimals>f").
std::string FixedText(double value, int decimals);

// Shortest decimal text that reads back as the same double ("0.5", "-1.2345", "1e-07").
std::string ShortestText(double value);

// Reads a decimal number written with a full stop; leading and trailing blanks allowed.
// Returns false when the whole text is not a number.
bool ParseDouble(std::string_view text, double& value);
bool ParseInt64(std::string_view text, int64_t& value);

}  // namespace zelt
