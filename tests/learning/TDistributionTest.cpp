#include "learning/TDistribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "learning/ZDistribution.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(TDistributionTest, DensityIsCauchyForOneDegreeAndNormalForMany) {
  TDistribution one(0.0, 1.0, 2.0);
  EXPECT_NEAR(1.0 / M_PI, one.F(0.0), 1e-6);
  EXPECT_NEAR(0.5 / M_PI, one.F(1.0), 1e-6);
  TDistribution many(0.0, 1.0, 101.0);
  EXPECT_NEAR(1.0 / std::sqrt(2 * M_PI), many.F(0.0), 2e-3);
}

TEST(TDistributionTest, StatisticPoolsTheVariances) {
  TDistribution a(10.0, 2.0, 20.0), b(8.0, 1.0, 12.0);
  const double pooled = (19 * 4.0 + 11 * 1.0) / 30.0;
  EXPECT_DOUBLE_EQ((10.0 - 8.0 - 4.0) / (std::sqrt(pooled) * std::sqrt(1.0 / 20 + 1.0 / 12)),
                   a.TStatistic(b, 4.0));
}

TEST(TDistributionTest, SmallSamplesCompareThroughTheTDistribution) {
  // t = (10 - 8 - 4) / (2 * sqrt(0.1)) = -3.16 with 37 degrees of freedom:
  // 0.15% of the mass lies below t and 99.85% above it.
  TDistribution a(10.0, 2.0, 20.0), b(8.0, 2.0, 20.0);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_TRUE(a > b);
  // t = -22: practically all the mass lies above t. (The mass sits around 0,
  // far from both ends of [t, 100000].)
  TDistribution far(20.0, 2.0, 20.0);
  EXPECT_FALSE(a < far);
  EXPECT_TRUE(a > far);
  // t = 0: half the mass on each side, none outside [-0, 0].
  TDistribution c(6.0, 2.0, 20.0);
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(a > c);
}

TEST(TDistributionTest, LargeSamplesCompareAsNormalDistributions) {
  TDistribution a(0.0, 1.0, 40.0), b(2.0, 1.0, 40.0);
  ZDistribution za(0.0, 1.0), zb(2.0, 1.0);
  EXPECT_EQ(za == zb, a == b);
  EXPECT_EQ(za < zb, a < b);
  EXPECT_EQ(za > zb, a > b);
  // With unlimited counts z = 0 here: not equal, both one-sided tests pass.
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a > b);
}

TEST(TDistributionTest, ComparisonsNeedEnoughValues) {
  TDistribution a(0.0, 1.0, 3.0), b(0.0, 1.0, 3.0);
  EXPECT_EQ("NotInitializedException  -  Insufficient values available to make hypothesis test in "
            "a call to FDistribution::TestMeansEqualHypothesis().",
            FailureOf([&] { (void)(a > b); }));
}

}  // namespace
}  // namespace kw
