#pragma once

// A signed 32-bit number with text and hexadecimal conversions. All
// arithmetic is 32-bit and wraps on overflow; division and remainder by zero
// throw DivisionByZeroException. `^` is the power, not exclusive or:
//
//   Integer size("12abc");          // 12: leading digits, as atoi reads them
//   Integer bytes = size ^ 2;       // 144
//   String hex = Integer(-255).ToHexString();  // "-ff"
//
// Integer converts to int implicitly, so it can stand wherever an int is
// read; comparisons other than == and != are those of int.

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/String.h"

namespace kw {

class NewString;

class Integer {
 public:
  Integer(int value = 0) : value_(value) {}  // NOLINT: a number stands for an Integer
  // The text read as atoi reads it: blanks, sign, leading digits; 0 when
  // there are none. Values beyond the 32-bit range saturate.
  explicit Integer(const String& text) : value_(Parse(text)) {}
  Integer(const Integer& other) = default;
  Integer& operator=(const Integer& other) = default;

  static Integer Parse(const String& text);
  // The same reading over 64 bits (saturating at the 64-bit range).
  static long long ParseLong(const String& text);

  // Decimal text, "-" in front of negative values.
  String ToString() const;
  // The same decimal text.
  operator NewString() const;  // NOLINT: converts like the number's text
  // printf-style text of |value| with format (one integer conversion such as
  // "%d", "%08x"; plain text and "%%" may surround it), "-" in front of
  // negative values; at most 255 characters. Any other conversion fails with
  // InvalidArgumentException.
  String Format(const String& format) const;
  // Format("%x"): -255 gives "-ff".
  String ToHexString() const;
  // Each character counts (code mod 16) when its code is 42..63 (digits and
  // *+,-./:;<=>?), (code mod 16) + 9 for a-f and A-F; anything else fails with
  // IncompatibleTypeException. 32-bit arithmetic: "ffffffff" is -1.
  static Integer FromHexidecimalString(const String& text);
  // One byte: the low 8 bits.
  Buffer ToBuffer() const;

  // value % 2 == 1: negative odd numbers are neither odd nor even.
  bool IsOdd() const { return value_ % 2 == 1; }
  bool IsEven() const { return value_ % 2 == 0; }
  // |value|; the most negative value stays as it is.
  Integer Abs() const;

  operator int() const { return value_; }  // NOLINT: reads as an int

  Integer& operator*=(const Integer& other);
  Integer& operator+=(const Integer& other);
  Integer& operator++();
  Integer operator++(int);

  friend Integer operator*(const Integer& a, const Integer& b) { return Multiply(a, b); }
  friend Integer operator/(const Integer& a, const Integer& b) { return Divide(a, b); }
  friend Integer operator%(const Integer& a, const Integer& b) { return Remainder(a, b); }
  // Power by square-and-multiply in double precision; a negative exponent
  // gives 1 / a^|b|; the result is truncated to 32 bits, and values outside
  // the 32-bit range become -2147483648. 2 ^ -1 is 0.
  friend Integer operator^(const Integer& a, const Integer& b) { return Power(a, b); }
  friend bool operator==(const Integer& a, const Integer& b) { return a.value_ == b.value_; }

  // Mixed with plain numbers: an integral operand counts as an int (so that,
  // for example, 2 ^ Integer(3) is the power, not exclusive or); a
  // floating-point operand gives the double of the plain expression.
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend auto operator*(const Integer& a, T b) {
    if constexpr (std::is_floating_point_v<T>) return a.value_ * b;
    else return Multiply(a, Integer(static_cast<int>(b)));
  }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend auto operator*(T a, const Integer& b) { return b * a; }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend auto operator/(const Integer& a, T b) {
    if constexpr (std::is_floating_point_v<T>) return a.value_ / b;
    else return Divide(a, Integer(static_cast<int>(b)));
  }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend auto operator/(T a, const Integer& b) {
    if constexpr (std::is_floating_point_v<T>) return a / b.value_;
    else return Divide(Integer(static_cast<int>(a)), b);
  }
  template <std::integral T>
  friend Integer operator%(const Integer& a, T b) { return Remainder(a, Integer(static_cast<int>(b))); }
  template <std::integral T>
  friend Integer operator%(T a, const Integer& b) { return Remainder(Integer(static_cast<int>(a)), b); }
  template <std::integral T>
  friend Integer operator^(const Integer& a, T b) { return Power(a, Integer(static_cast<int>(b))); }
  template <std::integral T>
  friend Integer operator^(T a, const Integer& b) { return Power(Integer(static_cast<int>(a)), b); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend bool operator==(const Integer& a, T b) {
    if constexpr (std::is_floating_point_v<T>) return a.value_ == b;
    else if constexpr (sizeof(T) < sizeof(int)) return a.value_ == static_cast<int>(b);
    else return std::cmp_equal(a.value_, b);
  }

 private:
  static Integer Multiply(const Integer& a, const Integer& b);
  static Integer Divide(const Integer& a, const Integer& b);
  static Integer Remainder(const Integer& a, const Integer& b);
  static Integer Power(const Integer& a, const Integer& b);

  int32_t value_;
};

}  // namespace kw
