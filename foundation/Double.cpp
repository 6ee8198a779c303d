/*
 * Implements Double's parsing, formatting, rounding wrappers and compound operators over the
 * stored double. Every division goes through Divide, which throws on a zero divisor. ToString
 * writes the shortest round-trip form with std::to_chars.
 */
#include "foundation/Double.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/Exception.h"

namespace kw {

Double Double::Parse(const String& text) {
  // strtod wants a terminated text; String keeps none.
  const std::string terminated(text.Data() == nullptr ? "" : text.Data(),
                               static_cast<size_t>(text.Length()));
  return std::strtod(terminated.c_str(), nullptr);
}

String Double::ToString(double value) {
  // Large enough for the longest shortest form of a double, about 24 characters.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminator, so the length comes from result.ptr.
  return String(text, static_cast<unsigned>(result.ptr - text));
}

Double Double::Sqrt() const { return std::sqrt(value_); }
Double Double::Abs() const { return std::fabs(value_); }
Double Double::Floor() const { return std::floor(value_); }
Double Double::Ceil() const { return std::ceil(value_); }

Double& Double::operator+=(const Double& other) {
  value_ += other.value_;
  return *this;
}

Double& Double::operator-=(const Double& other) {
  value_ -= other.value_;
  return *this;
}

Double& Double::operator*=(const Double& other) {
  value_ *= other.value_;
  return *this;
}

Double& Double::operator++() { return *this += 1.0; }

Double Double::operator++(int) {
  // The postfix form returns the value from before the step.
  const Double before = *this;
  value_ += 1.0;
  return before;
}

Double& Double::operator--() { return *this -= 1.0; }

Double Double::operator--(int) {
  const Double before = *this;
  value_ -= 1.0;
  return before;
}

double Double::Divide(double a, double b) {
  // 0.0 == -0.0, so both zero signs throw.
  if (b == 0.0) throw DivisionByZeroException();
  return a / b;
}

double Double::Power(double a, double b) { return std::pow(a, b); }

}  // namespace kw
