/*
 * Implements the normal density and a two-sample z test. The comparison operators turn ZStatistic
 * into a probability under one shared standard normal, which is built on first use.
 */
#include "learning/ZDistribution.h"

#include "learning/StatisticalConstants.h"

namespace kw {
namespace {

const ZDistribution& StandardNormal() {
  static const ZDistribution standard(0.0, 1.0);
  return standard;
}

}  // namespace

Double ZDistribution::F(Double x) const {
  const Double z = (x - mean_) / standardDeviation_;
  const Double exponent = -0.5 * (z * z);
  return (Double(kStatisticsE) ^ exponent) /
         (standardDeviation_ * Double(2.0 * kStatisticsPi).Sqrt());
}

// With a(10, 1, 40), b(10.5, 1.2, 40) and difference 0: spread = 1/40 + 1.44/40 = 0.061, so z =
// 0.5 / 0.247 ≈ 2.02.
Double ZDistribution::ZStatistic(const ZDistribution& other, Double difference) const {
  CheckSufficientValues(other);
  const Double spread = standardDeviation_ * standardDeviation_ / count_ +
                        other.standardDeviation_ * other.standardDeviation_ / other.count_;
  return (other.mean_ - mean_ - difference) / spread.Sqrt();
}

bool ZDistribution::operator==(const ZDistribution& other) const {
  const Double z = ZStatistic(other, Difference()).Abs();
  // True when the probability outside [-|z|, |z|] is below 0.025; |z| = 3 leaves about 0.0027.
  return 1.0 - StandardNormal().Integrate(-z, z) < 0.025;
}

bool ZDistribution::operator<(const ZDistribution& other) const {
  return StandardNormal().Integrate(-3.5, ZStatistic(other, Difference())) >= 0.025;
}

bool ZDistribution::operator>(const ZDistribution& other) const {
  return StandardNormal().Integrate(ZStatistic(other, Difference()), 3.5) >= 0.025;
}

}  // namespace kw
