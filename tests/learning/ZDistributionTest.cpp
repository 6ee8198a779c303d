/*
 * Checks ZDistribution, a normal distribution given by mean, deviation and an optional count of
 * values. The tests cover its density, its integral, the two-sample z statistic and the comparison
 * operators, which run a hypothesis test on that statistic. Failures are compared as FailureOf
 * text.
 */
#include "learning/ZDistribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ZDistributionTest, StandardNormalHoldsNinetyFivePercentWithinOneNinetySix) {
  ZDistribution standard(0.0, 1.0);
  EXPECT_NEAR(0.95, standard.Integrate(-1.96, 1.96), 1e-3);
  EXPECT_NEAR(1.0 / std::sqrt(2 * 3.14159), standard.F(0.0), 1e-12);
}

TEST(ZDistributionTest, DensityScalesWithTheDeviation) {
  ZDistribution wide(10.0, 2.0);
  EXPECT_NEAR(std::pow(2.71828, -0.5) / (2.0 * std::sqrt(2 * 3.14159)), wide.F(12.0), 1e-12);
  // A zero deviation makes F divide by zero, which it reports as an exception.
  ZDistribution flat(0.0, 0.0);
  EXPECT_EQ("Exception  -  DivisionByZeroException", FailureOf([&] { flat.F(1.0); }));
}

TEST(ZDistributionTest, ZStatisticStandardisesTheDifferenceOfMeans) {
  // Worked: (11 - 10 - 4) / sqrt(4/100 + 1/64) = -3 / 0.2358, about -12.72; the second argument is
  // subtracted as the hypothesised difference, and each variance is the deviation squared over the
  // count.
  ZDistribution a(10.0, 2.0, 100.0), b(11.0, 1.0, 64.0);
  EXPECT_DOUBLE_EQ((11.0 - 10.0 - 4.0) / std::sqrt(4.0 / 100.0 + 1.0 / 64.0),
                   a.ZStatistic(b, 4.0));
}

TEST(ZDistributionTest, ComparisonsTestTheStatisticAgainstTheStandardNormal) {
  // z = (other mean - mean - 2 sd) / sqrt(2 / 100) with sd 1.
  struct Case {
    const char* label;
    double otherMean;
    bool equal, less, greater;
  } cases[] = {
      // z = 0: nothing outside [-0, 0] is excluded, both halves hold half.
      {"other two deviations higher", 2.0, false, true, true},
      // z = -14.1: all mass within |z|, none below -14.1.
      {"same mean", 0.0, true, false, true},
      // z = 14.1: all mass within |z|, none above it.
      {"other four deviations higher", 4.0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZDistribution a(0.0, 1.0, 100.0), b(c.otherMean, 1.0, 100.0);
    EXPECT_EQ(c.equal, a == b);
    EXPECT_EQ(!c.equal, a != b);
    EXPECT_EQ(c.less, a < b);
    EXPECT_EQ(c.greater, a > b);
  }
}

TEST(ZDistributionTest, ComparisonsNeedEnoughValues) {
  // With only two values per side, == throws before any test is made.
  ZDistribution a(0.0, 1.0, 2.0), b(0.0, 1.0, 2.0);
  EXPECT_EQ("NotInitializedException  -  Insufficient values available to make hypothesis test in "
            "a call to FDistribution::TestMeansEqualHypothesis().",
            FailureOf([&] { (void)(a == b); }));
}

}  // namespace
}  // namespace kw
