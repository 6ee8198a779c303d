/*
 * Checks the gamma function against factorials, half-integer values built from the square root of
 * pi, a negative argument and the standard library's tgamma, and checks that zero fails as a
 * division by zero.
 */
#include "learning/GammaFunction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(GammaFunctionTest, MatchesFactorialsAndHalfIntegers) {
  GammaFunction gamma;
  struct Case {
    double x;
    double expected;
  } cases[] = {{1.0, 1.0}, {5.0, 24.0}, {0.5, std::sqrt(M_PI)}, {1.5, std::sqrt(M_PI) / 2},
               {10.0, 362880.0}, {-0.5, -2 * std::sqrt(M_PI)}, {0.1, std::tgamma(0.1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The tolerance is relative: 10 expects 362880, so it allows about 3.6e-5.
    EXPECT_NEAR(c.expected, gamma.F(c.x), 1e-10 * std::fabs(c.expected));
  }
}

TEST(GammaFunctionTest, PoleAtZeroDividesByZero) {
  GammaFunction gamma;
  EXPECT_EQ("Exception  -  DivisionByZeroException", FailureOf([&] { gamma.F(0.0); }));
}

}  // namespace
}  // namespace kw
