#pragma once

// A double-precision number with text conversion and a checked division:
// dividing by zero (of either sign) throws DivisionByZeroException. `^` is
// the power. Double converts to double implicitly.
//
//   Double ratio(String("0.25"));     // read as strtod reads it
//   String text = (ratio * 3).ToString();   // "0.75"

#include <type_traits>

#include "foundation/String.h"

namespace kw {

class Double {
 public:
  Double(double value = 0.0) : value_(value) {}  // NOLINT: a number stands for a Double
  // The text read as strtod reads it: 0 when it holds no number.
  explicit Double(const String& text) : value_(Parse(text)) {}
  Double(const Double& other) = default;
  Double& operator=(const Double& other) = default;

  static Double Parse(const String& text);
  // The shortest text that Parse reads back to the same value
  // ("0.1", "1e+300", "-0", "inf", "nan").
  String ToString() const { return ToString(value_); }
  static String ToString(double value);

  Double Sqrt() const;
  Double Abs() const;
  Double Floor() const;
  Double Ceil() const;

  // 2^63, -2^63 and 1 / 2^63.
  static Double MaxValue() { return 9223372036854775808.0; }
  static Double MinValue() { return -9223372036854775808.0; }
  static Double Epsilon() { return 1.0 / 9223372036854775808.0; }

  operator double() const { return value_; }  // NOLINT: reads as a double

  Double& operator+=(const Double& other);
  Double& operator-=(const Double& other);
  Double& operator*=(const Double& other);
  Double& operator++();
  Double operator++(int);
  Double& operator--();
  Double operator--(int);

  friend Double operator+(const Double& a, const Double& b) { return a.value_ + b.value_; }
  friend Double operator-(const Double& a, const Double& b) { return a.value_ - b.value_; }
  friend Double operator*(const Double& a, const Double& b) { return a.value_ * b.value_; }
  friend Double operator/(const Double& a, const Double& b) { return Divide(a.value_, b.value_); }
  // Power: pow(a, b).
  friend Double operator^(const Double& a, const Double& b) { return Power(a.value_, b.value_); }

  // Mixed with plain numbers, the plain number counts as a double.
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator+(const Double& a, T b) { return a.value_ + static_cast<double>(b); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator+(T a, const Double& b) { return static_cast<double>(a) + b.value_; }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator-(const Double& a, T b) { return a.value_ - static_cast<double>(b); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator-(T a, const Double& b) { return static_cast<double>(a) - b.value_; }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator*(const Double& a, T b) { return a.value_ * static_cast<double>(b); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator*(T a, const Double& b) { return static_cast<double>(a) * b.value_; }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator/(const Double& a, T b) { return Divide(a.value_, static_cast<double>(b)); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator/(T a, const Double& b) { return Divide(static_cast<double>(a), b.value_); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator^(const Double& a, T b) { return Power(a.value_, static_cast<double>(b)); }
  template <typename T>
    requires std::is_arithmetic_v<T>
  friend Double operator^(T a, const Double& b) { return Power(static_cast<double>(a), b.value_); }

 private:
  static double Divide(double a, double b);
  static double Power(double a, double b);

  double value_;
};

}  // namespace kw
