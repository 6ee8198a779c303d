/*
 * Tests BigNumber: construction from an int or from text, decimal and hex text, arithmetic past 32
 * bits, ^ as integer power including negative exponents, division by zero raising
 * DivisionByZeroException while leaving both operands intact, the step and compound operators,
 * copying, comparison, and conversion to int that keeps the low 32 bits. Failure messages are read
 * through FailureOf.
 */
#include "foundation/BigNumber.h"

#include <gtest/gtest.h>

#include <climits>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(BigNumberTest, ConstructionAndText) {
  const struct {
    BigNumber number;
    const char* decimal;
    const char* hex;
  } cases[] = {
      {BigNumber(0), "0", "0"},
      {BigNumber(255), "255", "FF"},
      {BigNumber(-256), "-256", "-0100"},
      {BigNumber(INT_MIN), "-2147483648", "-80000000"},
      {BigNumber(String("12abc")), "12", "0C"},
      {BigNumber(String("99999999999")), "2147483647", "7FFFFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimal);
    EXPECT_EQ(c.number.ToString(), c.decimal);
    EXPECT_EQ(c.number.ToHexString(), c.hex);
  }
}

TEST(BigNumberTest, StaticHexTextOfAnInt) {
  // The static form for an int is lower case with no padding.
  EXPECT_EQ(BigNumber::ToHexString(255), "ff");
  EXPECT_EQ(BigNumber::ToHexString(-255), "-ff");
  EXPECT_EQ(BigNumber::ToHexString(0), "0");
  EXPECT_EQ(BigNumber::ToHexString(INT_MIN), "-80000000");
}

TEST(BigNumberTest, ArithmeticBeyondThirtyTwoBits) {
  // ^ is power here, not exclusive or.
  const BigNumber big = BigNumber(2) ^ BigNumber(100);
  EXPECT_EQ(big.ToString(), "1267650600228229401496703205376");
  EXPECT_EQ((big * big / big).ToString(), big.ToString());
  EXPECT_EQ((big - big + BigNumber(5)).ToString(), "5");
  EXPECT_EQ((big % BigNumber(1000)).ToString(), "376");
  // Division truncates toward zero and the remainder takes the dividend's sign: -7 = 2 * -3 + -1.
  EXPECT_EQ((BigNumber(-7) / BigNumber(2)).ToString(), "-3");
  EXPECT_EQ((BigNumber(-7) % BigNumber(2)).ToString(), "-1");
  EXPECT_EQ((BigNumber(-3) ^ BigNumber(3)).ToString(), "-27");
}

TEST(BigNumberTest, NegativeExponentKeepsTheIntegerPart) {
  // The integer part of 1 / b^n: 1/2 gives 0, and 1 or -1 give 1 or -1 by the exponent's parity; 0
  // with a negative exponent fails.
  EXPECT_EQ((BigNumber(2) ^ BigNumber(-1)).ToString(), "0");
  EXPECT_EQ((BigNumber(1) ^ BigNumber(-4)).ToString(), "1");
  EXPECT_EQ((BigNumber(-1) ^ BigNumber(-3)).ToString(), "-1");
  EXPECT_EQ((BigNumber(-1) ^ BigNumber(-2)).ToString(), "1");
  EXPECT_EQ(FailureOf<DivisionByZeroException>([] { (void)(BigNumber(0) ^ BigNumber(-1)); }),
            "Exception  -  DivisionByZeroException");
}

TEST(BigNumberTest, DivisionByZeroFailsAndKeepsTheOperands) {
  const BigNumber seven(7), zero(0);
  const char* failure = "Exception  -  DivisionByZeroException";
  EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(seven / zero); }), failure);
  EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(seven % zero); }), failure);
  EXPECT_EQ(seven.ToString(), "7");
  EXPECT_EQ(zero.ToString(), "0");
}

TEST(BigNumberTest, CompoundOperatorsAndSteps) {
  BigNumber n(-1);
  ++n;
  EXPECT_EQ(n.ToString(), "0");
  // The postfix form returns the value before the step.
  EXPECT_EQ((n--).ToString(), "0");
  EXPECT_EQ(n.ToString(), "-1");
  --n;
  EXPECT_EQ(n.ToString(), "-2");
  n++;
  n += BigNumber(10);
  n -= 3;
  // From -2: n++ gives -1, += 10 gives 9, -= 3 gives 6, and *= -4 gives -24.
  n *= BigNumber(-4);
  EXPECT_EQ(n.ToString(), "-24");
  BigNumber copy(n);
  // Changing the copy leaves n as it was.
  copy += 1;
  EXPECT_EQ(n.ToString(), "-24");
  copy = n;
  EXPECT_TRUE(copy == n);
  EXPECT_TRUE(BigNumber(1) < BigNumber(2));
  EXPECT_TRUE(BigNumber(1) > BigNumber(-2));
  // Self-assignment keeps the value.
  copy = copy;
  EXPECT_EQ(copy.ToString(), "-24");
}

TEST(BigNumberTest, ConversionToIntKeepsTheLowThirtyTwoBits) {
  EXPECT_EQ(static_cast<int>(BigNumber(-20)), -20);
  EXPECT_EQ(static_cast<int>(BigNumber(INT_MIN)), INT_MIN);
  // 2^31 does not fit an int; its low 32 bits read as INT_MIN.
  EXPECT_EQ(static_cast<int>(BigNumber(INT_MAX) + BigNumber(1)), INT_MIN);
  EXPECT_EQ(static_cast<int>((BigNumber(2) ^ BigNumber(64)) + BigNumber(5)), 5);
  // -(2^64) - 5 gives -5, just as 2^64 + 5 gives 5.
  EXPECT_EQ(static_cast<int>(BigNumber(0) - (BigNumber(2) ^ BigNumber(64)) - BigNumber(5)), -5);
}

}  // namespace
}  // namespace kw
