/*
 * Tests Double, a wrapper over double that reads text the way strtod does and writes the shortest
 * text that reads back to the same bits. Arithmetic with Double on either side, mixed with int or
 * double, goes through its operators. Division by a zero of either sign throws
 * DivisionByZeroException instead of giving an infinity, and ^ raises to a power. FailureOf turns
 * a thrown exception into its printed form so it can be compared.
 */
#include "foundation/Double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(DoubleTest, TextIsReadAsStrtodReadsIt) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0.25", 0.25}, {"  -1.5e3xyz", -1500.0}, {"abc", 0.0}, {"", 0.0}, {"+.5", 0.5},
      {"1e400", HUGE_VAL},
  };
  // Leading spaces and trailing junk are skipped, text with no number reads as 0, and an exponent
  // out of range gives HUGE_VAL, as with strtod. The constructor and Parse are checked to agree on
  // each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(static_cast<double>(Double(String(c.text))), c.value);
    EXPECT_EQ(static_cast<double>(Double::Parse(String(c.text))), c.value);
  }
}

TEST(DoubleTest, TextIsTheShortestThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"}, {1.0, "1"}, {-2.5, "-2.5"}, {1e300, "1e+300"}, {0.0, "0"},
      {123456789.0, "123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Double::ToString(c.value), c.text);
  }
  EXPECT_EQ(Double(0.75).ToString(), "0.75");
}

TEST(DoubleTest, EveryTextReadsBackToTheSameValue) {
  const double values[] = {0.1 + 0.2, 1.0 / 3.0, -0.0, std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(), 9223372036854775808.0,
                           std::numeric_limits<double>::infinity(), -1e-310};
  for (const double value : values) {
    SCOPED_TRACE(value);
    // memcmp compares the bits, so -0.0 must not come back as 0.0 and the denormals must keep
    // every bit.
    const double back = Double::Parse(Double::ToString(value));
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0);
  }
  // NaN never equals itself, so isnan checks the round trip instead.
  EXPECT_TRUE(std::isnan(static_cast<double>(
      Double::Parse(Double::ToString(std::numeric_limits<double>::quiet_NaN())))));
}

TEST(DoubleTest, DivisionByZeroOfEitherSignFails) {
  for (const double zero : {0.0, -0.0}) {
    SCOPED_TRACE(zero);
    const char* failure = "Exception  -  DivisionByZeroException";
    // The three forms cover Double by Double, Double by double, and int by Double.
    EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(Double(1.0) / Double(zero)); }),
              failure);
    EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(Double(1.0) / zero); }), failure);
    EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(2 / Double(zero)); }), failure);
  }
  EXPECT_EQ(static_cast<double>(Double(1.0) / Double(4.0)), 0.25);
}

TEST(DoubleTest, ConstantsAndFunctions) {
  // MaxValue and MinValue are plus and minus 2^63 rather than the double limits, and Epsilon times
  // 2^63 is exactly 1, so Epsilon is 2^-63.
  EXPECT_EQ(static_cast<double>(Double::MaxValue()), 9223372036854775808.0);
  EXPECT_EQ(static_cast<double>(Double::MinValue()), -9223372036854775808.0);
  EXPECT_EQ(static_cast<double>(Double::Epsilon()) * 9223372036854775808.0, 1.0);
  EXPECT_EQ(static_cast<double>(Double(9.0).Sqrt()), 3.0);
  EXPECT_EQ(static_cast<double>(Double(-2.5).Abs()), 2.5);
  EXPECT_EQ(static_cast<double>(Double(-2.5).Floor()), -3.0);
  EXPECT_EQ(static_cast<double>(Double(-2.5).Ceil()), -2.0);
}

TEST(DoubleTest, Operators) {
  Double d(1.5);
  EXPECT_EQ(static_cast<double>(d + 1), 2.5);
  EXPECT_EQ(static_cast<double>(1 + d), 2.5);
  EXPECT_EQ(static_cast<double>(d - Double(0.5)), 1.0);
  EXPECT_EQ(static_cast<double>(3 - d), 1.5);
  EXPECT_EQ(static_cast<double>(d * 2), 3.0);
  // 2 ^ 10 is 1024, and 4 raised to -0.5 is 0.5.
  EXPECT_EQ(static_cast<double>(Double(2.0) ^ 10), 1024.0);
  EXPECT_EQ(static_cast<double>(Double(4.0) ^ Double(-0.5)), 0.5);
  // 1.5 + 1.0 - 0.5 gives 2.0, and doubling it gives 4.0.
  d += 1.0;
  d -= Double(0.5);
  d *= 2;
  EXPECT_EQ(static_cast<double>(d), 4.0);
  // Postfix forms return the old value, so d goes 4 → 5 → 4 → 5 → 4 and ends below 4.5.
  EXPECT_EQ(static_cast<double>(d++), 4.0);
  EXPECT_EQ(static_cast<double>(--d), 4.0);
  EXPECT_EQ(static_cast<double>(++d), 5.0);
  EXPECT_EQ(static_cast<double>(d--), 5.0);
  EXPECT_TRUE(d < 4.5);
}

}  // namespace
}  // namespace kw
