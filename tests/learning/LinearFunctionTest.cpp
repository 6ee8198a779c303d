/*
 * Checks a line given by two x values and then two y values: its slope and intercept, exact
 * integrals, and the division-by-zero failure when both x values are equal.
 */
#include "learning/LinearFunction.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(LinearFunctionTest, LineThroughTwoPoints) {
  LinearFunction line(1.0, 3.0, 5.0, 9.0);  // (1, 5) and (3, 9)
  // The slope is (9 - 5) / (3 - 1) = 2, and the intercept is 5 - 2*1 = 3, so F(5) = 2*5 + 3 = 13.
  EXPECT_EQ(2.0, line.GetSlope());
  EXPECT_EQ(3.0, line.GetIntercept());
  EXPECT_EQ(13.0, line.F(5.0));
}

TEST(LinearFunctionTest, IntegralIsExact) {
  LinearFunction line(0.0, 1.0, 0.0, 2.0);  // (0, 0) and (1, 2)
  EXPECT_EQ(1.0, line.Integrate(0.0, 1.0));
  EXPECT_EQ(0.0, line.Integrate(1.0, 1.0));
  LinearFunction falling(0.0, 4.0, 4.0, 0.0);
  // From (0, 4) down to (4, 0) the area is the triangle 4*4/2 = 8.
  EXPECT_EQ(8.0, falling.Integrate(0.0, 4.0));
}

TEST(LinearFunctionTest, TwoPointsWithTheSameXDivideByZero) {
  EXPECT_EQ("Exception  -  DivisionByZeroException",
            FailureOf([] { LinearFunction(2.0, 2.0, 1.0, 5.0); }));
}

}  // namespace
}  // namespace kw
