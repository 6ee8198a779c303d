#include "learning/FDistribution.h"

#include <cmath>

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

// The distribution function for even degrees of freedom 2m and 2n in closed
// form: with y = 2m x / (2m x + 2n), the binomial sum over j = m .. m+n-1 of
// C(m+n-1, j) y^j (1-y)^(m+n-1-j).
double EvenCdf(int d1, int d2, double x) {
  const int m = d1 / 2, last = d1 / 2 + d2 / 2 - 1;
  const double y = d1 * x / (d1 * x + d2);
  double sum = 0.0;
  for (int j = m; j <= last; ++j) {
    sum += std::exp(std::lgamma(last + 1.0) - std::lgamma(j + 1.0) - std::lgamma(last - j + 1.0) +
                    j * std::log(y) + (last - j) * std::log1p(-y));
  }
  return sum;
}

TEST(FDistributionTest, IntegralFromZeroIsTheDistributionFunction) {
  struct Case {
    int d1, d2;
    double x;
  };
  // Near the peak, in the tables' 97.5% point, and far above the peak, where
  // nearly all of the mass lies below x.
  const Case cases[] = {{10, 10, 0.01}, {10, 10, 1.0},    {10, 10, 3.717},  {10, 10, 20.0},
                        {10, 10, 100.0}, {10, 10, 1e4},   {4, 4, 1e5},      {4, 30, 200.0},
                        {30, 2, 1e4},   {100, 100, 0.8}, {100, 100, 1.3},  {100, 100, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d1 << ", " << c.d2 << " at " << c.x);
    const FDistribution f(c.d1 + 1.0, c.d2 + 1.0);
    EXPECT_NEAR(EvenCdf(c.d1, c.d2, c.x), f.Integrate(0.0, c.x), 1e-3);
  }
  EXPECT_NEAR(0.975, EvenCdf(10, 10, 3.717), 1e-4);  // the tabled point itself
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
