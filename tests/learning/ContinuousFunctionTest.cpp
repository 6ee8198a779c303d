/*
 * Checks ContinuousFunction's adaptive integration and its numerical derivatives through Function,
 * a subclass whose F evaluates a lambda and counts its calls. The tests cover empty intervals,
 * exactness for cubics, refinement, failure on a jump and accuracy of the first and second
 * derivatives.
 */
#include "learning/ContinuousFunction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A function given by a lambda, to probe the integration rule.
template <typename Body>
class Function : public ContinuousFunction {
 public:
  explicit Function(Body body) : body_(body) {}
  Function* Clone() const override { return new Function(*this); }
  Double F(Double x) const override {
    ++calls;
    return body_(x);
  }
  // The count is mutable because F is const.
  mutable int calls = 0;

 private:
  Body body_;
};

template <typename Body>
Function<Body> MakeFunction(Body body) {
  return Function<Body>(body);
}

TEST(ContinuousFunctionTest, EmptyAndReversedIntervalsIntegrateToZero) {
  auto square = MakeFunction([](double x) { return x * x; });
  // When a is not below b the result is 0, and F is never evaluated.
  EXPECT_EQ(0.0, square.Integrate(1.0, 1.0));
  EXPECT_EQ(0.0, square.Integrate(2.0, 1.0));
  EXPECT_EQ(0, square.calls);
}

TEST(ContinuousFunctionTest, SimpsonIsExactForCubicsAtTheFirstLevel) {
  auto cubic = MakeFunction([](double x) { return x * x * x - 2 * x + 1; });
  // Integral over [0, 2] of x^3 - 2x + 1 is 4 - 4 + 2.
  EXPECT_NEAR(2.0, cubic.Integrate(0.0, 2.0), 1e-12);
}

TEST(ContinuousFunctionTest, RefinesUntilTheToleranceIsMet) {
  auto sine = MakeFunction([](double x) { return std::sin(x); });
  EXPECT_NEAR(2.0, sine.Integrate(0.0, M_PI), 1e-4);
  // More than 9 evaluations show that the rule refined the interval instead of accepting the first
  // estimate.
  EXPECT_GT(sine.calls, 9);
}

TEST(ContinuousFunctionTest, AJumpThatNeverSettlesFailsAtTheDeepestLevel) {
  // The jump at 1/3 makes the estimates disagree at every level of refinement, so the call fails.
  auto step = MakeFunction([](double x) { return x < 1.0 / 3.0 ? 0.0 : 1.0; });
  EXPECT_EQ("InvalidArgumentException  -  Could not approximate function to the tolerance level "
            "specified in a call to ContinuousFunction::Integrate.",
            FailureOf([&] { step.Integrate(0.0, 1.0); }));
}

TEST(ContinuousFunctionTest, DerivativesHoldAwayFromZero) {
  auto cube = MakeFunction([](double x) { return x * x * x; });
  for (double x : {0.0, 1.0, -3.0, 250.0}) {
    SCOPED_TRACE(x);
    // The tolerance grows with the true value. At x = 250 the first derivative is 187500, so the
    // allowed error is 0.1875.
    EXPECT_NEAR(3 * x * x, cube.Derivative(x), 1e-6 * std::max(1.0, 3 * x * x));
    EXPECT_NEAR(6 * x, cube.SecondDerivative(x), 1e-3 * std::max(1.0, 6 * std::fabs(x)));
  }
}

}  // namespace
}  // namespace kw
