/*
 * Tests for the base behaviour that every StatisticalDistribution shares, exercised through
 * ZDistribution. Unconfigured is the smallest concrete subclass, and it exists only to reach the
 * refusing default constructor. The other tests check three things: how mean, deviation and count
 * are taken from arguments or from a StatisticsCalculator; the minimum-sample-size arithmetic; and
 * the check that both sides hold enough values before a hypothesis test.
 */
#include "learning/StatisticalDistribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "learning/ZDistribution.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Reaches the default constructor, which refuses.
class Unconfigured : public StatisticalDistribution {
 public:
  Unconfigured() = default;
  Unconfigured* Clone() const override { return new Unconfigured(*this); }
  // F is overridden only so the class is concrete and can be instantiated.
  Double F(Double) const override { return 0.0; }
};

const char kInsufficient[] =
    "NotInitializedException  -  Insufficient values available to make hypothesis test in a call "
    "to FDistribution::TestMeansEqualHypothesis().";

TEST(StatisticalDistributionTest, DefaultConstructionIsRefused) {
  EXPECT_EQ("NotInitializedException  -  Cannot call the default constructor of "
            "StatisticalDistribution.",
            FailureOf([] { Unconfigured distribution; }));
}

TEST(StatisticalDistributionTest, WithoutACountTheSampleIsPracticallyUnlimited) {
  ZDistribution normal(1.5, 0.5);
  EXPECT_EQ(1.5, normal.GetMean());
  EXPECT_EQ(0.5, normal.GetStandardDeviation());
  // Without an explicit count, the constructor stores a huge count, so any sample-size check
  // passes.
  EXPECT_EQ(9223372036854775808.0, normal.GetCount());
}

TEST(StatisticalDistributionTest, TakesMeanDeviationAndSizeOfASample) {
  StatisticsCalculator<double> sample;
  for (double value : {2, 4, 4, 4, 5, 5, 7, 9}) sample.Add(value);
  ZDistribution fromSample(sample);
  EXPECT_EQ(5.0, fromSample.GetMean());
  // The sample deviation divides by n - 1: the squared deviations from 5 sum to 32, and 32 / 7
  // gives the variance.
  EXPECT_DOUBLE_EQ(std::sqrt(32.0 / 7.0), fromSample.GetStandardDeviation());
  EXPECT_EQ(8.0, fromSample.GetCount());
}

TEST(StatisticalDistributionTest, MinimumSampleSize) {
  ZDistribution a(0.0, 1.0), b(3.0, 1.0);
  EXPECT_EQ(6.0, a.MinimumSampleSize(b, 2.0));  // ceil(3.29^2 * 2 / 4)
  ZDistribution wide(0.0, 3.0);
  // Only the deviations and the required difference enter the result: (1 + 9) * 3.29² / 1² =
  // 108.24, and its ceiling is 109. A zero difference throws.
  EXPECT_EQ(std::ceil(3.29 * 3.29 * 10.0 / 1.0), a.MinimumSampleSize(wide, 1.0));
  EXPECT_EQ("Exception  -  DivisionByZeroException",
            FailureOf([&] { a.MinimumSampleSize(b, 0.0); }));
}

TEST(StatisticalDistributionTest, HypothesisTestsNeedEnoughValuesOnBothSides) {
  // Both deviations 1: the minimum for a difference of 2 is 6 values.
  ZDistribution six(0.0, 1.0, 6.0), five(0.0, 1.0, 5.0);
  // A distribution holding 6 values meets the minimum for both sides. If either side holds only 5,
  // the check fails, whichever object it is called on.
  EXPECT_NO_THROW(six.CheckSufficientValues(six));
  EXPECT_EQ(kInsufficient, FailureOf([&] { six.CheckSufficientValues(five); }));
  EXPECT_EQ(kInsufficient, FailureOf([&] { five.CheckSufficientValues(six); }));
}

}  // namespace
}  // namespace kw
