#include "learning/FDistribution.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

StatisticsCalculator<double> Sample(std::initializer_list<double> values) {
  StatisticsCalculator<double> sample;
  for (double value : values) sample.Add(value);
  return sample;
}

// With 5 and 5 values the degrees of freedom are 4 and 4, whose density is
// 6x / (1 + x)^4 and whose distribution function is 3y^2 - 2y^3 with
// y = x / (1 + x).
double Cdf44(double x) {
  double y = x / (1 + x);
  return 3 * y * y - 2 * y * y * y;
}

TEST(FDistributionTest, DensityWithFourAndFourDegreesOfFreedom) {
  FDistribution f(5.0, 5.0);
  EXPECT_EQ(0.0, f.F(0.0));
  EXPECT_EQ(0.0, f.F(-1.0));
  EXPECT_NEAR(6.0 / 16.0, f.F(1.0), 1e-12);
  EXPECT_NEAR(12.0 / 81.0, f.F(2.0), 1e-12);
  EXPECT_NEAR(Cdf44(1.0), f.Integrate(0.0, 1.0), 1e-4);
  EXPECT_NEAR(Cdf44(4.0), f.Integrate(0.0, 4.0), 1e-4);
}

TEST(FDistributionTest, StatisticIsTheRatioOfVariances) {
  FDistribution wide(Sample({0, 2, 4, 6, 8}), Sample({0, 1, 2, 3, 4}));
  FDistribution narrow(Sample({0, 1, 2, 3, 4}), Sample({0, 2, 4, 6, 8}));
  EXPECT_EQ(5.0, wide.GetCount());
  EXPECT_EQ(5.0, wide.GetSecondCount());
  EXPECT_DOUBLE_EQ(4.0, wide.FStatistic(narrow));
}

TEST(FDistributionTest, GreaterWhenTheUpperTailHoldsAtLeastTwoAndAHalfPercent) {
  // F = 4: the upper tail holds 1 - Cdf44(4) = 10.4%; F = 25: 0.43%.
  ASSERT_GT(1 - Cdf44(4.0), 0.025);
  ASSERT_LT(1 - Cdf44(25.0), 0.025);
  FDistribution wide(Sample({0, 2, 4, 6, 8}), Sample({0, 1, 2, 3, 4}));
  FDistribution narrow(Sample({0, 1, 2, 3, 4}), Sample({0, 2, 4, 6, 8}));
  EXPECT_TRUE(wide > narrow);
  FDistribution wider(Sample({0, 5, 10, 15, 20}), Sample({0, 1, 2, 3, 4}));
  FDistribution narrower(Sample({0, 1, 2, 3, 4}), Sample({0, 5, 10, 15, 20}));
  EXPECT_FALSE(wider > narrower);
}

TEST(FDistributionTest, LessAndEqualTestFromTheOtherSide) {
  // From the narrow side the minimum sample size for a difference of twice
  // its own deviation is 14 values.
  FDistribution wide(Sample({0, 2, 4, 6, 8}), Sample({0, 1, 2, 3, 4}));
  FDistribution narrow(Sample({0, 1, 2, 3, 4}), Sample({0, 2, 4, 6, 8}));
  const std::string insufficient =
      "NotInitializedException  -  Insufficient values available to make hypothesis test in a "
      "call to FDistribution::TestMeansEqualHypothesis().";
  EXPECT_EQ(insufficient, FailureOf([&] { (void)(wide < narrow); }));
  EXPECT_EQ(insufficient, FailureOf([&] { (void)(wide == narrow); }));
  // Equal samples of 16: F = 1 both ways, each tail far above 2.5%.
  StatisticsCalculator<double> sixteen;
  for (int i = 1; i <= 16; ++i) sixteen.Add(i);
  FDistribution left(sixteen, sixteen), right(sixteen, sixteen);
  EXPECT_TRUE(left < right);
  EXPECT_TRUE(left > right);
  EXPECT_FALSE(left == right);
}

TEST(FDistributionTest, CountsAloneHaveNoDeviationToTestWith) {
  FDistribution a(10.0, 10.0), b(10.0, 10.0);
  EXPECT_EQ("Exception  -  DivisionByZeroException", FailureOf([&] { a.FStatistic(b); }));
}

}  // namespace
}  // namespace kw
