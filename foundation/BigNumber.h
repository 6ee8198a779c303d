#pragma once

// An integer of any size over OpenSSL's BIGNUM. `^` is the power. Division
// truncates towards zero and the remainder takes the sign of the dividend.
// Division and remainder by zero throw DivisionByZeroException; an OpenSSL
// failure (out of memory) throws MemoryException. A failed operation leaves
// its operands unchanged.
//
//   BigNumber big = BigNumber(2) ^ BigNumber(100);
//   String text = big.ToString();   // "1267650600228229401496703205376"

#include "foundation/String.h"

struct bignum_st;

namespace kw {

class BigNumber {
 public:
  BigNumber(int value = 0);  // NOLINT: a number stands for a BigNumber
  // Read as atoi reads it, so only 32-bit values can be given as text.
  explicit BigNumber(const String& text);
  BigNumber(const BigNumber& other);
  ~BigNumber();
  BigNumber& operator=(const BigNumber& other);

  // Decimal text, "-" in front of negative values.
  String ToString() const;
  // OpenSSL's hexadecimal text: upper-case digits in whole bytes ("0F",
  // "-0100"); "0" for zero.
  String ToHexString() const;
  // Lower-case hexadecimal of |value|, "-" in front of negative values.
  static String ToHexString(int value);

  // The value modulo 2^32 as a signed 32-bit number (two's complement).
  explicit operator int() const;

  BigNumber& operator+=(const BigNumber& other);
  BigNumber& operator-=(const BigNumber& other);
  BigNumber& operator*=(const BigNumber& other);
  BigNumber& operator++();
  BigNumber operator++(int);
  BigNumber& operator--();
  BigNumber operator--(int);

  friend BigNumber operator+(const BigNumber& a, const BigNumber& b) { return Add(a, b); }
  friend BigNumber operator-(const BigNumber& a, const BigNumber& b) { return Subtract(a, b); }
  friend BigNumber operator*(const BigNumber& a, const BigNumber& b) { return Multiply(a, b); }
  friend BigNumber operator/(const BigNumber& a, const BigNumber& b) { return Divide(a, b); }
  friend BigNumber operator%(const BigNumber& a, const BigNumber& b) { return Remainder(a, b); }
  // a to the power b. A negative exponent gives the integer part of
  // 1 / a^|b|: 0, except for 1 and -1; 0 to a negative power throws
  // DivisionByZeroException.
  friend BigNumber operator^(const BigNumber& a, const BigNumber& b) { return Power(a, b); }
  friend bool operator==(const BigNumber& a, const BigNumber& b) { return Compare(a, b) == 0; }
  friend bool operator<(const BigNumber& a, const BigNumber& b) { return Compare(a, b) < 0; }
  friend bool operator>(const BigNumber& a, const BigNumber& b) { return Compare(a, b) > 0; }

 private:
  static BigNumber Add(const BigNumber& a, const BigNumber& b);
  static BigNumber Subtract(const BigNumber& a, const BigNumber& b);
  static BigNumber Multiply(const BigNumber& a, const BigNumber& b);
  static BigNumber Divide(const BigNumber& a, const BigNumber& b);
  static BigNumber Remainder(const BigNumber& a, const BigNumber& b);
  static BigNumber Power(const BigNumber& a, const BigNumber& b);
  static int Compare(const BigNumber& a, const BigNumber& b);

  // Owned; never null.
  bignum_st* number_;
};

}  // namespace kw
